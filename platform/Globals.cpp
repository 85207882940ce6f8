#include "platform/Globals.h"

#include "platform/Audio.h"
#include "platform/Headless.h"
#include "platform/Lib.h"

namespace platform {

void resetGlobals() {
    Headless::shutdown();
    Audio::shutdown();
    Clock::useRealClock();
}

} // namespace platform
