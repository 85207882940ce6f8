#include "platform/Globals.h"

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Font.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/WorkerThread.h"

namespace platform {

void resetGlobals() {
    Headless::shutdown();
    Audio::shutdown();
    Clock::useRealClock();
    Assets::reset();
    Font::clearRegistry();
    setTraceSink(nullptr);
    WorkerThread::resetForTests();
}

} // namespace platform
