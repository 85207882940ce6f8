#include "platform/Globals.h"

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Font.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/PreparedTexels.h"

namespace platform {

void resetGlobals() {
    Headless::shutdown();
    Audio::shutdown();
    Clock::useRealClock();
    PreparedTexels::reset();
    Assets::reset();
    Font::clearRegistry();
    setTraceSink(nullptr);
}

} // namespace platform
