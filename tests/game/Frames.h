// Time in the game under test: frames of 1/60 s run on the headless stage's test clock.
#pragma once

#include "platform/Headless.h"

namespace gametest {

/// Milliseconds of one frame.
inline constexpr double FRAME_MS = 1000.0 / 60;

/// Runs frames of 1/60 s.
inline void step(int frames = 1) { platform::Headless::step(frames, FRAME_MS); }
/// Runs frames until seconds of game time have passed.
inline void wait(double seconds) { step(static_cast<int>(seconds * 60 + 0.999)); }

} // namespace gametest
