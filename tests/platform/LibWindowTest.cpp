// Lib::create's loop on SDL's dummy video driver: how it starts, how it ends and with which status.
#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Lib.h"
#include "platform/Stage.h"
#include "support/PngBytes.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The same window flags are passed to every create call below.
constexpr int FLAGS = WindowFlags::ALLOW_SHADERS | WindowFlags::HARDWARE | WindowFlags::VSYNC;

TEST(LibCreate, CallsOnReadyWithTheStageThenRunsFramesUntilExit) {
    int frames = 0;
    bool ready = false;
    // create runs the loop until exit and returns its status. By then the stage is gone.
    int status = Lib::create(
        [&] {
            ready = true;
            ASSERT_NE(Lib::stage(), nullptr);
            EXPECT_EQ(Lib::stage()->stageWidth(), 320);
            EXPECT_EQ(Lib::stage()->stageHeight(), 568);
            EXPECT_EQ(Lib::stage()->frameRate, 60);
            EXPECT_EQ(Lib::current()->stage(), Lib::stage());
            Lib::stage()->addEventListener(Event::ENTER_FRAME, [&](Event&) {
                // Exiting on the third frame ends create with status 0.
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
    // An error escaping a frame is written to stderr and ends the loop with status 1.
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

TEST(LibCreate, APictureThatFailsWhenFirstDrawnShowsAsNothingOnceSaidAndTheLoopGoesOn) {
    // Pictures built into the program decode at their first upload, inside the loop: one whose last
    // check sum is wrong and one with a large text chunk inside its image data fail there, each said
    // once; one with an IDAT larger than libpng expects (it only warns) is drawn, as is a plain one.
    const std::vector<std::uint8_t> png = test::makePng(test::PngLayout{.width = 300, .height = 300});
    // badSum holds the plain image's data, rebuilt so that its last check sum is wrong.
    const std::vector<std::uint8_t> badSum =
        test::withImageData(png, test::pngChunkData(png, "IDAT"), 65536, true);
    const std::vector<std::uint8_t> textInside = test::pngWithALargeTextInsideItsImageData();
    const std::vector<std::uint8_t> largeIdat = test::pngWithAnIdatOverLibpngsEstimate();
    std::vector<std::string> traced;
    // Collects every traced message. The sink is reset after create, so that no later trace
    // reaches this local vector once it is gone.
    setTraceSink([&](const char*, int, const std::string& said) { traced.push_back(said); });
    int frames = 0;
    int status = Lib::create(
        [&] {
            for (const auto* bytes : {&badSum, &textInside, &largeIdat, &png}) {
                auto bitmap = std::make_shared<Bitmap>(
                    BitmapData::fromPNGOnDemand(nullptr, bytes->data(), bytes->size()));
                Lib::current()->addChild(bitmap);
            }
            Lib::stage()->addEventListener(Event::ENTER_FRAME, [&](Event&) {
                // Ten frames give time for failures to repeat. Each must still be said only once,
                // and the loop must reach its own exit.
                if (++frames == 10) Lib::exit(0);
            });
        },
        320, 568, 60, 0, FLAGS, "Tessolin");
    setTraceSink(nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(frames, 10);
    auto said = [&](const std::string& words) {
        return std::count_if(traced.begin(), traced.end(),
                             [&](const std::string& line) { return line.find(words) != line.npos; });
    };
    EXPECT_EQ(said("IDAT: CRC error"), 1) << ::testing::PrintToString(traced);
    EXPECT_EQ(said("Not enough image data"), 1) << ::testing::PrintToString(traced);
    EXPECT_EQ(said("drawn as nothing"), 2) << ::testing::PrintToString(traced);
}

TEST(LibCreate, AnErrorInOnReadyEndsWithStatusMinusOne) {
    ::testing::internal::CaptureStderr();
    int status =
        Lib::create([] { throw std::runtime_error("Start failed."); }, 64, 64, 60, 0, FLAGS, "Tessolin");
    std::string err = ::testing::internal::GetCapturedStderr();
    // An error in onReady gives −1, not 1, and the message is written with the prefix "Error: ".
    EXPECT_EQ(status, -1);
    EXPECT_NE(err.find("Error: Start failed."), std::string::npos) << err;
}

TEST(LibCreateDeathTest, StatusMinusOneLeavesTheProcessAs255) {
    // The threadsafe style runs the child by running the test binary again from its start.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Passed to exit, −1 leaves the process as 255, since only the low 8 bits of the status are
    // kept.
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
                // A backstop: if the signal were missed, the test would end with status 7 instead
                // of hanging.
                if (frames > 100) Lib::exit(7);
            });
        },
        64, 64, 60, 0, FLAGS, "Tessolin");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(heard, std::vector<std::string>{"deactivate"});
}

} // namespace
