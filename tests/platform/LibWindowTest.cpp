// Lib::create's loop on SDL's dummy video driver: how it starts, how it ends and with which status.
#include "platform/Lib.h"
#include "platform/Stage.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int FLAGS = WindowFlags::ALLOW_SHADERS | WindowFlags::HARDWARE | WindowFlags::VSYNC;

TEST(LibCreate, CallsOnReadyWithTheStageThenRunsFramesUntilExit) {
    int frames = 0;
    bool ready = false;
    int status = Lib::create(
        [&] {
            ready = true;
            ASSERT_NE(Lib::stage(), nullptr);
            EXPECT_EQ(Lib::stage()->stageWidth(), 320);
            EXPECT_EQ(Lib::stage()->stageHeight(), 568);
            EXPECT_EQ(Lib::stage()->frameRate, 60);
            EXPECT_EQ(Lib::current()->stage(), Lib::stage());
            Lib::stage()->addEventListener(Event::ENTER_FRAME, [&](Event&) {
                if (++frames == 3) Lib::exit(0);
            });
        },
        320, 568, 60, 0x333333, FLAGS, "Tessolin");
    EXPECT_TRUE(ready);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Lib::stage(), nullptr);
}

TEST(LibCreate, AnErrorEscapingAFrameEndsWithStatusOne) {
    ::testing::internal::CaptureStderr();
    int status = Lib::create(
        [] {
            Lib::stage()->addEventListener(Event::ENTER_FRAME,
                                           [](Event&) { throw std::runtime_error("Frame failed."); });
        },
        64, 64, 60, 0, FLAGS, "Tessolin");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("Frame failed."), std::string::npos) << err;
}

TEST(LibCreate, AnErrorInOnReadyEndsWithStatusMinusOne) {
    ::testing::internal::CaptureStderr();
    int status = Lib::create([] { throw std::runtime_error("Start failed."); }, 64, 64, 60, 0, FLAGS, "Tessolin");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, -1);
    EXPECT_NE(err.find("Error: Start failed."), std::string::npos) << err;
}

TEST(LibCreateDeathTest, StatusMinusOneLeavesTheProcessAs255) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(Lib::create([] { throw std::runtime_error("Start failed."); }, 64, 64, 60, 0, FLAGS,
                                      "Tessolin")),
                ::testing::ExitedWithCode(255), "Start failed.");
}

TEST(LibCreate, TerminationIsAQuitThatDeactivatesFirst) {
    std::vector<std::string> heard;
    int frames = 0;
    int status = Lib::create(
        [&] {
            Lib::stage()->addEventListener(Event::DEACTIVATE, [&](Event& e) { heard.push_back(e.type); });
            Lib::stage()->addEventListener(Event::ENTER_FRAME, [&](Event&) {
                // SIGTERM is what closing the window from outside sends; the loop hears it as a quit.
                if (++frames == 2) std::raise(SIGTERM);
                if (frames > 100) Lib::exit(7);
            });
        },
        64, 64, 60, 0, FLAGS, "Tessolin");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(heard, std::vector<std::string>{"deactivate"});
}

} // namespace
