// The entry of every test executable. It sets the headless environment before any test runs, so that
// a test binary started by hand behaves as it does under CTest and never touches the real save folder,
// anchors a relative screenshot folder where the binary was started, and returns every static to its
// first state after each test, so that a test passes alone, repeated and in any order, whatever ran
// before it. A texture used after it was destroyed fails the test that used it.
#include "support/Reset.h"

#include "platform/TextureGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The program moves into its own folder as it starts, so a relative folder for the screenshots is made
// absolute against the folder the tests were started in, before anything moves.
void anchorScreenshotFolder() {
    const char* folder = std::getenv("TESSOLIN_SCREENSHOTS");
    if (!folder || !*folder) return;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    if (!error) ::setenv("TESSOLIN_SCREENSHOTS", absolute.c_str(), 1);
}

class ResetAfterEachTest : public ::testing::EmptyTestEventListener {
    // After the fixture is gone, so that nothing the test made still refers to what the reset takes down.
    void OnTestEnd(const ::testing::TestInfo&) override { test::resetEverything(); }
};

} // namespace

int main(int argc, char** argv) {
    anchorScreenshotFolder();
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
    platform::textureGuard::onFault([](const std::string& what) { ADD_FAILURE() << what; });
    test::resetEverything();
    return RUN_ALL_TESTS();
}
