#include "platform/Globals.h"

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Headless.h"
#include "platform/Lib.h"

namespace platform {

void resetGlobals() {
    Headless::shutdown();
    Audio::shutdown();
    Clock::useRealClock();
    Assets::reset();
    setTraceSink(nullptr);
}

} // namespace platform
