// The one reset of the test executables: every static of the platform, the engine, the game and the
// application shell back to its first state, and the platform's random numbers seeded alike, so that
// particles and shakes repeat. The test main calls it after every test; a test that restarts the
// application within itself calls it as the program's end would.
#pragma once

#include <cstdint>
#include <functional>

namespace test {

/// The seed of the platform's random numbers at the start of every test.
constexpr std::uint64_t RANDOM_SEED = 20261215;

/// Returns every static to its first state and seeds the platform's random numbers with RANDOM_SEED.
void resetEverything();

/// Runs cleanup once, at the end of the next resetEverything, when no static reaches any longer what
/// it cleans up (a folder that a loader thread may still read, say).
void afterNextReset(std::function<void()> cleanup);

} // namespace test
