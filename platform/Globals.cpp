#include "platform/Globals.h"

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/AudioDecoder.h"
#include "platform/Font.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/Multitouch.h"
#include "platform/PixelWork.h"
#include "platform/PreparedTexels.h"
#include "platform/ReportOnce.h"
#include "platform/SharedObject.h"
#include "platform/TestSeams.h"
#include "platform/WorkerThread.h"

namespace platform {

void resetGlobals() {
    Headless::reset();
    Audio::shutdown();
    // Its thread ends, so that the next sound starts one as the first sound of a program does.
    soundDecoder().wait();
    Clock::useRealClock();
    PreparedTexels::reset();
    Assets::reset();
    Font::clearRegistry();
    setTraceSink(nullptr);
    forgetReports();
    seams::clear();
    SharedObject::resetStatics();
    Multitouch::inputMode = MultitouchInputMode::TOUCH_POINT;
    Lib::setPackage("", "", "", "");
    PixelWork::resetOnThisThread();
}

} // namespace platform
