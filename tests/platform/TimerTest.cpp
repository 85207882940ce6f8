#include "platform/Timer.h"
#include "platform/Globals.h"
#include "platform/Lib.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

/// Runs on the test clock and puts the real clock back afterwards.
struct TestClockFixture : ::testing::Test {
    void SetUp() override { Clock::useTestClock(1000); }
    /// Advances the clock by ms and lets the timers run, as a frame of the event loop does.
    void tick(double ms) {
        Clock::advance(ms);
        Timer::serviceAll(Clock::now());
    }
};

} // namespace

TEST_F(TestClockFixture, GetTimerReadsWholeMillisecondsOfTheTestClock) {
    EXPECT_TRUE(Clock::isTestClock());
    EXPECT_EQ(Lib::getTimer(), 1000);
    Clock::advance(16.9);
    EXPECT_EQ(Lib::getTimer(), 1016);
    EXPECT_DOUBLE_EQ(Lib::timeStamp(), 1.0169);
    Clock::useRealClock();
    Clock::advance(1e9); // ignored by the real clock
    EXPECT_FALSE(Clock::isTestClock());
    EXPECT_GE(Lib::getTimer(), 0);
    EXPECT_LT(Lib::getTimer(), 1000 * 3600);
}

TEST_F(TestClockFixture, TimerFiresEveryPeriodAndCompletesAfterItsRepeatCount) {
    Timer timer(100, 3);
    std::vector<std::string> log;
    timer.addEventListener(TimerEvent::TIMER,
                           [&](Event&) { log.push_back("timer " + std::to_string(timer.currentCount())); });
    timer.addEventListener(TimerEvent::TIMER_COMPLETE, [&](Event&) { log.push_back("complete"); });
    tick(500);
    EXPECT_TRUE(log.empty()); // not started
    timer.start();
    tick(99);
    EXPECT_TRUE(log.empty());
    tick(1);
    tick(100);
    tick(100);
    tick(100);
    EXPECT_EQ(log, (std::vector<std::string>{"timer 1", "timer 2", "timer 3", "complete"}));
    EXPECT_FALSE(timer.running());
    timer.reset();
    EXPECT_EQ(timer.currentCount(), 0);
}

TEST_F(TestClockFixture, ALateTimerCatchesUpAtMostOnePeriod) {
    Timer timer(10);
    int fired = 0;
    timer.addEventListener(TimerEvent::TIMER, [&](Event&) { ++fired; });
    timer.start();
    tick(55); // five periods late: one event now
    EXPECT_EQ(fired, 1);
    Timer::serviceAll(Clock::now()); // one more to catch up, at once
    EXPECT_EQ(fired, 2);
    Timer::serviceAll(Clock::now());
    EXPECT_EQ(fired, 2); // then back to its period
    tick(10);
    EXPECT_EQ(fired, 3);
}

TEST_F(TestClockFixture, HandlersMayStopCreateAndDestroyTimers) {
    auto first = std::make_unique<Timer>(10);
    auto victim = std::make_unique<Timer>(10);
    std::unique_ptr<Timer> created;
    int victimFired = 0, createdFired = 0, firstFired = 0;
    first->addEventListener(TimerEvent::TIMER, [&](Event&) {
        ++firstFired;
        victim.reset(); // destroyed before its turn in this pass
        created = std::make_unique<Timer>(0);
        created->addEventListener(TimerEvent::TIMER, [&](Event&) { ++createdFired; });
        created->start();
        first->stop();
    });
    victim->addEventListener(TimerEvent::TIMER, [&](Event&) { ++victimFired; });
    first->start();
    victim->start();
    tick(10);
    EXPECT_EQ(firstFired, 1);
    EXPECT_EQ(victimFired, 0);
    EXPECT_EQ(createdFired, 0); // born during the pass: waits for the next one
    tick(10);
    EXPECT_EQ(firstFired, 1); // stopped
    EXPECT_EQ(createdFired, 1);

    // A timer that deletes itself in its handler.
    auto self = std::make_unique<Timer>(5, 1);
    self->addEventListener(TimerEvent::TIMER, [&](Event&) { self.reset(); });
    self->start();
    tick(5);
    EXPECT_EQ(self, nullptr);
}

TEST(Timer, RejectsNegativeAndNonFiniteDelays) {
    EXPECT_THROW(Timer(-1), std::invalid_argument);
    EXPECT_THROW(Timer(std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
    EXPECT_THROW(Timer(std::numeric_limits<double>::infinity()), std::invalid_argument);
}

TEST(PlatformRandom, UniformInUnitIntervalAndRepeatableWhenSeeded) {
    seedRandom(42);
    std::vector<double> first;
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        double v = platform::random();
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
        if (i < 5) first.push_back(v);
        sum += v;
    }
    EXPECT_NEAR(sum / 10000, 0.5, 0.02);
    seedRandom(42);
    for (double v : first)
        EXPECT_EQ(platform::random(), v);
}
