// The headless harness as tests drive it: frames on the test clock, injected input turned into stage
// events, focus and resize, and errors escaping handlers.
#include "platform/Globals.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/Stage.h"
#include "platform/Timer.h"
#include "support/AllocationCount.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Each test starts a fresh 100×80 headless stage with no onReady callback. A later start replaces
// it.
class HeadlessStage : public ::testing::Test {
protected:
    void SetUp() override { Headless::start(100, 80, nullptr); }

    /// Records every event of the given types that reaches the stage, as "type x,y" or "type code".
    void record(const std::vector<std::string>& types) {
        for (const auto& type : types) {
            // One listener per type is added on the stage, so only events that reach the stage are
            // recorded.
            Lib::stage()->addEventListener(type, [this](Event& e) {
                std::string line = e.type;
                if (auto* m = dynamic_cast<MouseEvent*>(&e)) {
                    // Stage coordinates are cut to int for the text, so 5.0 is written as 5.
                    line += " " + std::to_string(static_cast<int>(m->stageX)) + "," +
                            std::to_string(static_cast<int>(m->stageY));
                    // The wheel delta is added only when it is nonzero, which keeps button events
                    // free of it.
                    if (m->delta) line += " delta " + std::to_string(m->delta);
                } else if (auto* k = dynamic_cast<KeyboardEvent*>(&e)) {
                    line += " " + std::to_string(k->keyCode) + "/" + std::to_string(k->charCode);
                }
                heard.push_back(line);
            });
        }
    }

    // Holds the lines in the order the events arrived. Tests compare it whole.
    std::vector<std::string> heard;
};

// frames is the number of steps, stepMs the length of each, and expectedTimer what Lib::getTimer
// must read afterwards.
struct StepCase {
    int frames;
    double stepMs;
    int expectedTimer;
};

// Gives each parameter a readable name in gtest's failure output.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.frames << " frames of " << c.stepMs << " ms, timer " << c.expectedTimer;
}

class FrameStepping : public HeadlessStage, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FrameStepping, EachStepIsOneEnterFrameAndAdvancesTheClock) {
    const StepCase& c = GetParam();
    int frames = 0;
    Lib::stage()->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++frames; });
    EXPECT_EQ(Lib::getTimer(), 0);
    Headless::step(c.frames, c.stepMs);
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(Lib::getTimer(), c.expectedTimer);
}

INSTANTIATE_TEST_SUITE_P(Headless, FrameStepping,
                         ::testing::Values(StepCase{60, -1, 1000}, // the stage's 60 fps: sixty steps are a second
                                           StepCase{5, 20, 100}, StepCase{3, 0.5, 1}, StepCase{0, 20, 0}));

TEST_F(HeadlessStage, ASteadyFrameAllocatesNothing) {
    // The frame's own work, its "enterFrame" dispatched to a listener, before anything is drawn.
    int frames = 0;
    Lib::stage()->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++frames; });
    // Two warm-up frames come first, so only later steady frames are counted for allocations.
    Headless::step(2);
    long before = test::allocationsOnThisThread();
    Headless::step(3);
    EXPECT_EQ(test::allocationsOnThisThread() - before, 0);
    EXPECT_EQ(frames, 5);
}

TEST_F(HeadlessStage, TimersFireAsTheClockSteps) {
    Timer timer(100);
    int ticks = 0;
    timer.addEventListener(TimerEvent::TIMER, [&](Event&) { ++ticks; });
    timer.start();
    // Ten steps of 20 ms make 200 ms, enough for two ticks of the 100 ms timer.
    Headless::step(10, 20);
    EXPECT_EQ(ticks, 2);
}

TEST_F(HeadlessStage, InjectedInputArrivesAtTheNextStepAsStageEvents) {
    record({"mouseMove", "mouseDown", "mouseUp", "middleMouseDown", "middleMouseUp", "rightMouseDown",
            "rightMouseUp", "mouseWheel", "keyDown", "keyUp"});
    // Injected input is queued and delivered only at the next step, as the empty check below
    // shows. click gives a down and an up at the same point. Button 2 is the middle button and 3
    // the right.
    Headless::mouseMove(5, 6);
    Headless::click(7, 8);
    Headless::mouseDown(1, 2, 2);
    Headless::mouseUp(1, 2, 2);
    Headless::mouseDown(3, 4, 3);
    Headless::mouseUp(3, 4, 3);
    Headless::mouseWheel(9, 9, -2);
    Headless::keyDown(65, 97);
    Headless::keyUp(65, 97);
    EXPECT_TRUE(heard.empty());
    Headless::step();
    EXPECT_EQ(heard, (std::vector<std::string>{"mouseMove 5,6", "mouseDown 7,8", "mouseUp 7,8", "middleMouseDown 1,2",
                                               "middleMouseUp 1,2", "rightMouseDown 3,4", "rightMouseUp 3,4",
                                               "mouseWheel 9,9 delta -2", "keyDown 65/97", "keyUp 65/97"}));
    // The stage's mouse position follows the last mouse event, the wheel at (9, 9).
    EXPECT_EQ(Lib::stage()->stageMouseX(), 9);
    EXPECT_EQ(Lib::stage()->stageMouseY(), 9);
}

TEST_F(HeadlessStage, LosingFocusReleasesHeldKeysAndButtonsFirst) {
    record({"mouseDown", "mouseUp", "keyDown", "keyUp", "activate", "deactivate"});
    // With no char code, the events below report 0 after the slash.
    Headless::keyDown(37);
    Headless::keyDown(38);
    Headless::keyDown(38); // a repeat: delivered, but held once
    Headless::mouseDown(4, 4);
    Headless::step();
    heard.clear();
    // Losing focus first releases what is held: the keys in reverse order of pressing, 38 then 37,
    // each once, then the button at its press point. Only after that come deactivate and activate.
    Headless::focus(false);
    Headless::focus(true);
    Headless::step();
    EXPECT_EQ(heard, (std::vector<std::string>{"keyUp 38/0", "keyUp 37/0", "mouseUp 4,4", "deactivate", "activate"}));
}

TEST_F(HeadlessStage, ResizingTheWindowResizesStageAndFrame) {
    record({"resize"});
    // Like input, the resize takes effect at the next step. Both the stage and the captured frame
    // follow it.
    Headless::resizeWindow(50, 40);
    Headless::step();
    EXPECT_EQ(heard, std::vector<std::string>{"resize"});
    EXPECT_EQ(Lib::stage()->stageWidth(), 50);
    auto frame = Headless::capture();
    EXPECT_EQ(frame->width(), 50);
    EXPECT_EQ(frame->height(), 40);
}

TEST_F(HeadlessStage, CaptureShowsTheBackground) {
    auto frame = Headless::capture();
    EXPECT_EQ(frame->width(), 100);
    // The background is opaque 0x333333, hence 0xFF in the top byte.
    EXPECT_EQ(frame->getPixel32(50, 40), 0xFF333333u);
}

TEST_F(HeadlessStage, AnErrorNobodyListensForIsWrittenAndEndsTheLoopWithStatusOne) {
    int frames = 0;
    Lib::stage()->addEventListener(Event::ENTER_FRAME, [&](Event&) {
        ++frames;
        // Only one frame runs out of three. With no uncaught-error listener, the message goes to
        // stderr and the loop stops with status 1.
        throw std::runtime_error("The piece fell off the board.");
    });
    ::testing::internal::CaptureStderr();
    Headless::step(3);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("The piece fell off the board."), std::string::npos) << err;
    EXPECT_EQ(frames, 1);
    EXPECT_FALSE(Headless::running());
    EXPECT_EQ(Headless::exitStatus(), 1);
}

TEST_F(HeadlessStage, AnErrorGoesToUncaughtErrorListenersAndTheLoopGoesOn) {
    std::vector<std::string> messages;
    Lib::stage()->addEventListener(Event::UNCAUGHT_ERROR, [&](Event& e) {
        // Each error becomes an UncaughtErrorEvent, so both frames run. Lib::guard sends a direct
        // throw the same way.
        messages.push_back(dynamic_cast<UncaughtErrorEvent&>(e).message);
    });
    Lib::stage()->addEventListener(Event::ENTER_FRAME, [](Event&) { throw std::runtime_error("again"); });
    Headless::step(2);
    Lib::guard([] { throw std::logic_error("direct"); });
    EXPECT_EQ(messages, (std::vector<std::string>{"again", "again", "direct"}));
    EXPECT_TRUE(Headless::running());
}

TEST_F(HeadlessStage, AnErrorInTheErrorListenerEndsTheLoop) {
    // If the error listener itself throws, both messages are written and the loop ends with status
    // 1.
    Lib::stage()->addEventListener(Event::UNCAUGHT_ERROR, [](Event&) { throw std::runtime_error("second"); });
    ::testing::internal::CaptureStderr();
    Lib::guard([] { throw std::runtime_error("first"); });
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("second"), std::string::npos);
    EXPECT_NE(err.find("first"), std::string::npos);
    EXPECT_EQ(Headless::exitStatus(), 1);
}

TEST_F(HeadlessStage, ExitEndsTheLoopWithItsStatus) {
    int frames = 0;
    Lib::stage()->addEventListener(Event::ENTER_FRAME, [&](Event&) {
        // Exiting in frame 2 stops the loop, so the last three steps dispatch nothing.
        if (++frames == 2) Lib::exit(3);
    });
    Headless::step(5);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(Headless::exitStatus(), 3);
}

TEST(HeadlessLifecycle, StartsOnReadyWithTheStageAndRootInPlaceAndShutsDownClean) {
    bool ready = false;
    Headless::start(32, 16, [&] {
        ready = true;
        // An ASSERT here returns only from the lambda. The ready flag below still shows onReady
        // ran inside start.
        ASSERT_NE(Lib::stage(), nullptr);
        EXPECT_EQ(Lib::stage()->stageWidth(), 32);
        EXPECT_EQ(Lib::current()->stage(), Lib::stage());
        EXPECT_TRUE(Clock::isTestClock());
    });
    EXPECT_TRUE(ready);
    EXPECT_TRUE(Headless::running());
    Headless::start(8, 8, nullptr); // starting again replaces the previous stage
    EXPECT_EQ(Lib::stage()->stageWidth(), 8);
    // Shutdown clears the stage and the root, and capture then has nothing to return.
    Headless::shutdown();
    EXPECT_FALSE(Headless::running());
    EXPECT_EQ(Lib::stage(), nullptr);
    EXPECT_EQ(Lib::current(), nullptr);
    EXPECT_EQ(Headless::capture(), nullptr);
}

TEST(HeadlessLifecycle, AnErrorInOnReadyReachesTheCallerAndLeavesNothingRunning) {
    // An exception from onReady leaves start and reaches the caller, and nothing stays running.
    EXPECT_THROW(Headless::start(8, 8, [] { throw std::runtime_error("no assets"); }), std::runtime_error);
    EXPECT_FALSE(Headless::running());
    EXPECT_EQ(Lib::stage(), nullptr);
}

} // namespace
