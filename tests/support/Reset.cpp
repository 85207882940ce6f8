/*
 * Resets the engine's and application's globals, reseeds the platform's random numbers, then runs
 * once each cleanup queued by afterNextReset since the last reset.
 */
#include "support/Reset.h"

#include "app/ApplicationMain.h"
#include "engine/Globals.h"
#include "platform/Lib.h"

#include <utility>
#include <vector>

namespace test {

namespace {

std::vector<std::function<void()>>& cleanups() {
    static std::vector<std::function<void()>> waiting;
    return waiting;
}

} // namespace

void resetEverything() {
    quarrow::resetGlobals();
    tessolin::resetApplication();
    platform::seedRandom(RANDOM_SEED);
    // The queue is taken and emptied before any cleanup runs, so a cleanup that calls
    // afterNextReset waits for the following reset.
    std::vector<std::function<void()>> due = std::move(cleanups());
    cleanups().clear();
    for (auto& cleanup : due)
        cleanup();
}

void afterNextReset(std::function<void()> cleanup) {
    cleanups().push_back(std::move(cleanup));
}

} // namespace test
