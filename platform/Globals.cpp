#include "platform/Globals.h"

#include "platform/Assets.h"
#include "platform/AtomicFile.h"
#include "platform/Audio.h"
#include "platform/Font.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/PixelWork.h"
#include "platform/PreparedTexels.h"
#include "platform/ReportOnce.h"
#include "platform/SharedObject.h"
#include "platform/WorkerThread.h"

namespace platform {

void resetGlobals() {
    Headless::shutdown();
    Audio::shutdown();
    Clock::useRealClock();
    PreparedTexels::reset();
    Assets::reset();
    Font::clearRegistry();
    setTraceSink(nullptr);
    forgetReports();
    AtomicFile::injectFault(std::nullopt);
    AtomicFile::onStep(nullptr);
    SharedObject::resetStatics();
    Lib::setPackage("", "", "", "");
    WorkerThread::resetForTests();
    PixelWork::resetOnThisThread();
}

} // namespace platform
