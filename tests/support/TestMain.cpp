// The entry of every test executable. It sets the headless environment before any test runs, so that
// a test binary started by hand behaves as it does under CTest and never touches the real save folder,
// and returns every static to its first state after each test, so that a test passes alone, repeated
// and in any order, whatever ran before it.
#include "support/Reset.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class ResetAfterEachTest : public ::testing::EmptyTestEventListener {
    // After the fixture is gone, so that nothing the test made still refers to what the reset takes down.
    void OnTestEnd(const ::testing::TestInfo&) override { test::resetEverything(); }
};

} // namespace

int main(int argc, char** argv) {
    // Headless drivers unless the caller chose others (a developer may want to watch a test).
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("SDL_RENDER_DRIVER", "software", 0);
    // Always a folder of the build tree: tests must never read or write the player's own saves.
    ::setenv("XDG_DATA_HOME", TESSOLIN_TEST_XDG_DATA_HOME, 1);
    ::setenv("TESSOLIN_TEST_DATA", TESSOLIN_TEST_DATA_DIR, 0);
    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest owns its listeners and deletes them at exit.
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAfterEachTest);
    test::resetEverything();
    return RUN_ALL_TESTS();
}
