/*
 * Tests tweens and the tweener that runs them: a tweener keeps its tweens linked through
 * `_parent`, `_prev` and `_next`, and each `updateTweens` walks them newest first, advancing only
 * active ones. The fixture starts with fixed steps of one unit per update, and `QRW::elapsed`
 * counts only once `QRW::fixed` is cleared. `Probe` logs every start, update and finish into one
 * vector shared by the test, so assertions can compare the order of events across several tweens.
 * The tween type decides the end: Persist stays listed, Looping starts again, and OneShot leaves
 * its tweener and runs its completion once. `TweenWalkTest` has listeners reshape the list during
 * a walk, and the last tests cover `Alarm`.
 */
#include "engine/Tween.h"

#include "EngineTestSupport.h"

#include "engine/Globals.h"
#include "engine/QRW.h"
#include "engine/Tweener.h"
#include "engine/tweens/Alarm.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using quarrow::Alarm;
using quarrow::Ease;
using quarrow::QRW;
using quarrow::Tween;
using quarrow::Tweener;
using quarrow::TweenEvent;
using quarrow::TweenType;

// A tween that exposes its state and records what it sees, in one log shared by all probes of a test.
class Probe : public Tween {
public:
    Probe(std::string name, double duration, std::vector<std::string>& log,
          TweenType type = TweenType::Persist, platform::Listener complete = nullptr,
          quarrow::EaseFunction ease = nullptr)
        : Tween(duration, type, std::move(complete), ease), name(std::move(name)), _log(log) {
        // One listener per event type writes "name:type", so the log shows both which tween fired
        // and in what order. The lambda captures `this` and `_log`, so the log must outlive the
        // probe.
        for (const char* type : {TweenEvent::START, TweenEvent::UPDATE, TweenEvent::FINISH})
            addEventListener(type, [this](platform::Event& e) { _log.push_back(this->name + ":" + e.type); });
    }
    double time() const { return _time; }
    bool finishFlag() const { return _finish; }
    Tweener* parent() const { return _parent; }
    // True while the tween sits in any tweener's list; the detach tests expect all three links
    // cleared.
    bool linked() const { return _parent || _prev || _next; }

    std::string name;

private:
    // Refers to the fixture's `log` member, so a probe must not be used after its fixture is gone.
    std::vector<std::string>& _log;
};

class TweenTest : public enginetest::FixedFrameTest {
protected:
    std::shared_ptr<Probe> probe(const std::string& name, double duration,
                                 TweenType type = TweenType::Persist, platform::Listener complete = nullptr,
                                 quarrow::EaseFunction ease = nullptr) {
        return std::make_shared<Probe>(name, duration, log, type, std::move(complete), ease);
    }

    std::vector<std::string> log;
    // A local tweener, kept apart from the global `QRW::tweener` that the alarm helpers use.
    Tweener tweener;
};

// `c` was added last and is updated first. `idle` was added without starting it, so the walk skips
// it until `start()`, after which one fixed step moves its time from 0 to 1.
TEST_F(TweenTest, TweensRunNewestFirstAndOnlyOnceStarted) {
    auto a = probe("a", 10), b = probe("b", 10), c = probe("c", 10), idle = probe("idle", 10);
    tweener.addTween(idle);
    tweener.addTween(a, true);
    tweener.addTween(b, true);
    tweener.addTween(c, true);
    EXPECT_FALSE(idle->active);
    log.clear();
    tweener.updateTweens();
    EXPECT_EQ(log, (std::vector<std::string>{"c:update", "b:update", "a:update"}));
    EXPECT_EQ(idle->time(), 0);
    idle->start();
    tweener.updateTweens();
    EXPECT_EQ(idle->time(), 1);
}

// Adding `a` fails both in its own tweener and in another one. Removing it from a tweener it is
// not in also fails, and it stays attached and active. With a duration of 1, a single update
// reaches the end, so `a` logs update then finish; `b` logs nothing because it was never started.
TEST_F(TweenTest, AddingTwiceOrRemovingAForeignTweenFailsAndChangesNothing) {
    Tweener other;
    auto a = probe("a", 1), b = probe("b", 1);
    tweener.addTween(a, true);
    other.addTween(b);
    for (Tweener* target : {&tweener, &other}) {
        try {
            target->addTween(a);
            ADD_FAILURE() << "added twice";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Cannot add a Tween object more than once.");
        }
    }
    try {
        other.removeTween(*a);
        ADD_FAILURE() << "removed a foreign tween";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Core object does not contain Tween.");
    }
    EXPECT_EQ(a->parent(), &tweener);
    EXPECT_TRUE(a->active);
    EXPECT_EQ(b->parent(), &other);
    log.clear();
    tweener.updateTweens();
    other.updateTweens();
    EXPECT_EQ(log, (std::vector<std::string>{"a:update", "a:finish"})); // b was never started
}

// Duration 3 with fixed steps gives percents of 1/3, 2/3 and 1. The scale is the percent passed
// through the ease, or the plain percent when there is none, so quadIn gives (1/3)² = 1/9. A
// finished Persist tween is inactive but still listed, so each case removes it before the next
// one.
TEST_F(TweenTest, ProgressWithAndWithoutEasing) {
    struct Case {
        quarrow::EaseFunction ease;
        double first, second;
    };
    for (const Case& c : {Case{nullptr, 1.0 / 3, 2.0 / 3}, Case{Ease::quadIn, 1.0 / 9, 4.0 / 9},
                          Case{Ease::backOut, Ease::backOut(1.0 / 3), Ease::backOut(2.0 / 3)}}) {
        auto t = probe("t", 3, TweenType::Persist, nullptr, c.ease);
        tweener.addTween(t, true);
        tweener.updateTweens();
        EXPECT_DOUBLE_EQ(t->get_scale(), c.first);
        EXPECT_FALSE(t->finishFlag());
        tweener.updateTweens();
        EXPECT_DOUBLE_EQ(t->get_scale(), c.second);
        tweener.updateTweens();
        EXPECT_EQ(t->get_scale(), 1); // exactly 1 at the end, whatever the easing
        EXPECT_FALSE(t->active);
        tweener.removeTween(*t);
    }
}

// While `QRW::fixed` is set, the 0.25 elapsed is ignored and the time goes up by 1. Once unfixed,
// 0.25 is added, giving 1.25, and 1.25 / 10 = 0.125.
TEST_F(TweenTest, StepIsOneUnitWhenFixedElseTheElapsedTime) {
    auto t = probe("t", 10);
    tweener.addTween(t, true);
    QRW::elapsed = 0.25;
    tweener.updateTweens();
    EXPECT_EQ(t->time(), 1);
    QRW::fixed = false;
    tweener.updateTweens();
    EXPECT_EQ(t->time(), 1.25);
    EXPECT_DOUBLE_EQ(t->get_percent(), 0.125);
}

// Duration 2: the first update reaches time 1 and the logged second update reaches the end. A
// Looping tween fires start before finish, stays active and is back at percent 0. Only the OneShot
// tween is detached. Every type clears its finish flag, and any tween still attached is removed so
// the tweener ends empty.
TEST_F(TweenTest, EndsByType) {
    struct Case {
        TweenType type;
        std::vector<std::string> events;
        bool activeAfter, attachedAfter;
        double percentAfter;
    };
    const Case cases[] = {
        {TweenType::Persist, {"t:update", "t:finish"}, false, true, 1},
        {TweenType::Looping, {"t:update", "t:start", "t:finish"}, true, true, 0},
        {TweenType::OneShot, {"t:update", "t:finish"}, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        auto t = probe("t", 2, c.type);
        tweener.addTween(t, true);
        tweener.updateTweens();
        log.clear();
        tweener.updateTweens();
        EXPECT_EQ(log, c.events);
        EXPECT_EQ(t->active, c.activeAfter);
        EXPECT_EQ(t->parent() == &tweener, c.attachedAfter);
        EXPECT_EQ(t->get_percent(), c.percentAfter);
        EXPECT_FALSE(t->finishFlag());
        if (t->parent()) tweener.removeTween(*t);
    }
    EXPECT_FALSE(tweener.get_hasTween());
}

// Steps of 0.4 on a duration of 1 reach 0.4, 0.8 and then 1.2. The loop resets the time to 0
// rather than 0.2, while the scale kept from that last update still shows the 0.2 overshoot.
TEST_F(TweenTest, LoopingOvershootIsNotCarriedIntoTheNextRun) {
    QRW::fixed = false;
    QRW::elapsed = 0.4;
    auto t = probe("t", 1, TweenType::Looping);
    tweener.addTween(t, true);
    for (int i = 0; i < 3; ++i)
        tweener.updateTweens();
    EXPECT_EQ(t->time(), 0);
    EXPECT_NEAR(t->get_scale(), 0.2, 1e-12); // the remainder of 1.2 over 1
    EXPECT_TRUE(t->active);
}

TEST_F(TweenTest, OneShotLeavesBeforeFinishAndCallsItsCompletionOnce) {
    int completions = 0;
    bool attachedDuringFinish = true;
    std::shared_ptr<Probe> t;
    // The listener reads `t` through the captured variable; it is assigned before any update can
    // call the listener.
    t = probe("t", 1, TweenType::OneShot, [&](platform::Event&) {
        ++completions;
        attachedDuringFinish = t->parent() != nullptr;
    });
    tweener.addTween(t, true);
    tweener.updateTweens();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(attachedDuringFinish);
    EXPECT_FALSE(tweener.get_hasTween());
    // Re-adding and running the one-shot again still logs "finish", but the completion is not
    // called a second time.
    tweener.addTween(t, true);
    tweener.updateTweens();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(log.back(), "t:finish");
}

// `shot` sits in the middle of the walk; its removal at its finish does not stop the walk from
// reaching `oldest`.
TEST_F(TweenTest, OneShotFinishingMidListLetsTheOlderTweensRun) {
    auto oldest = probe("oldest", 5), shot = probe("shot", 1, TweenType::OneShot),
         newest = probe("newest", 5);
    tweener.addTween(oldest, true);
    tweener.addTween(shot, true);
    tweener.addTween(newest, true);
    log.clear();
    tweener.updateTweens();
    EXPECT_EQ(log,
              (std::vector<std::string>{"newest:update", "shot:update", "shot:finish", "oldest:update"}));
    EXPECT_FALSE(shot->linked());
}

TEST_F(TweenTest, ZeroDurationStartReportsFinishOnly) {
    // A persisting tween stays in its tweener; a one-shot one ends as any one-shot does: it leaves, and
    // its completion runs once.
    struct Case {
        TweenType type;
        bool staysListed;
    };
    // A zero duration finishes inside `start()` with only a finish event: no start and no update.
    // Restarting calls the Persist completion again (2 calls), while the OneShot completion stays
    // at 1.
    for (Case c : {Case{TweenType::Persist, true}, Case{TweenType::OneShot, false}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        int completions = 0;
        auto t = probe("t", 0, c.type, [&](platform::Event&) { ++completions; });
        tweener.addTween(t);
        log.clear();
        t->start();
        EXPECT_EQ(log, (std::vector<std::string>{"t:finish"}));
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(t->active);
        EXPECT_EQ(t->parent(), c.staysListed ? &tweener : nullptr);
        EXPECT_EQ(tweener.get_hasTween(), c.staysListed);
        tweener.updateTweens();
        EXPECT_EQ(log.size(), 1u);
        if (t->parent()) tweener.removeTween(*t);
        tweener.addTween(t, true);
        EXPECT_EQ(completions, c.staysListed ? 2 : 1) << "a one-shot completion runs once";
        if (t->parent()) tweener.removeTween(*t);
    }
}

// A zero-length alarm rings inside `QRW::alarm`; by default it is one-shot, so it has already left
// the global tweener.
TEST_F(TweenTest, AZeroLengthOneShotAlarmLeavesTheGlobalTweener) {
    int rings = 0;
    QRW::alarm(0, [&](platform::Event&) { ++rings; });
    EXPECT_EQ(rings, 1);
    EXPECT_FALSE(QRW::tweener->get_hasTween());
}

// Calling `update()` directly sets the finish flag, but the tweener finishes only active tweens,
// so clearing `active` suppresses the finish.
TEST_F(TweenTest, AnInactiveTweenIsNotFinishedEvenWithItsFlagSet) {
    auto t = probe("t", 1);
    tweener.addTween(t, true);
    t->update(); // reaches the end outside the tweener's walk
    ASSERT_TRUE(t->finishFlag());
    t->active = false;
    log.clear();
    tweener.updateTweens();
    EXPECT_TRUE(log.empty());
}

// The listener with priority 10 runs before the probe's own update listener. It stops the first
// update event, which is why "t:update" and `seen` each record only the second update. That second
// one would also be stopped if the tween reused one event object.
TEST_F(TweenTest, EachDispatchGetsANewTweenEvent) {
    auto t = probe("t", 3);
    std::vector<std::string> seen;
    // A listener that stops the first "update" event; a reused event object would stay stopped.
    bool stopped = false;
    t->addEventListener(
        TweenEvent::UPDATE,
        [&](platform::Event& e) {
            auto* te = dynamic_cast<TweenEvent*>(&e);
            ASSERT_NE(te, nullptr);
            EXPECT_FALSE(e.bubbles);
            EXPECT_FALSE(e.cancelable);
            EXPECT_EQ(e.target, t.get());
            if (!stopped) e.stopImmediatePropagation();
            stopped = true;
        },
        false, 10);
    t->addEventListener(TweenEvent::UPDATE, [&](platform::Event& e) { seen.push_back(e.type); });
    tweener.addTween(t, true);
    tweener.updateTweens();
    tweener.updateTweens();
    EXPECT_EQ(seen, (std::vector<std::string>{"update"}));
    EXPECT_EQ(log, (std::vector<std::string>{"t:start", "t:update"}));
}

// `set_percent(0.5)` sets the time to 0.5 × 2 = 1 and returns it. The scale is computed only in
// `update`, which steps the time to 2 and gives scale 1.
TEST_F(TweenTest, PercentSetsTimeAndScaleWaitsForTheNextUpdate) {
    auto t = probe("t", 2);
    tweener.addTween(t, true);
    EXPECT_EQ(t->set_percent(0.5), 1);
    EXPECT_EQ(t->time(), 1);
    EXPECT_EQ(t->get_percent(), 0.5);
    EXPECT_EQ(t->get_scale(), 0);
    tweener.updateTweens();
    EXPECT_EQ(t->get_scale(), 1);
}

// Cancelling a tween that is in no list only clears `active`. Inside a list, `cancel` unlinks the
// tween, and `clearTweens` unlinks and deactivates all the others.
TEST_F(TweenTest, CancelAndClearDetach) {
    auto loose = probe("loose", 1);
    loose->active = true;
    loose->cancel();
    EXPECT_FALSE(loose->active);
    EXPECT_FALSE(loose->linked());

    auto a = probe("a", 1), b = probe("b", 1), c = probe("c", 1);
    for (auto& t : {a, b, c})
        tweener.addTween(t, true);
    b->cancel();
    EXPECT_FALSE(b->linked());
    tweener.clearTweens();
    EXPECT_FALSE(tweener.get_hasTween());
    for (auto& t : {a, b, c}) {
        EXPECT_FALSE(t->linked());
        EXPECT_FALSE(t->active);
    }
}

// With no tweener, `finish` has nothing to remove the one-shot from, yet it still runs the
// completion once.
TEST_F(TweenTest, FinishOnADetachedOneShotSkipsTheRemoval) {
    int completions = 0;
    auto t = probe("t", 1, TweenType::OneShot, [&](platform::Event&) { ++completions; });
    EXPECT_NO_THROW(t->finish());
    EXPECT_EQ(completions, 1);
    t->finish();
    EXPECT_EQ(completions, 1); // dropped after its one run
}

// The tweener's destructor unlinks the tweens it still holds, so a later `cancel` touches no
// destroyed tweener.
TEST_F(TweenTest, ATweenOutlivingItsTweenerIsLeftDetached) {
    auto t = probe("t", 1);
    {
        Tweener owner;
        owner.addTween(t, true);
    }
    EXPECT_FALSE(t->linked());
    EXPECT_FALSE(t->active);
    EXPECT_NO_THROW(t->cancel());
}

// Listeners may reshape the list while it is walked; every case runs under the sanitizers in CI.
class TweenWalkTest : public TweenTest {
protected:
    // The three tweens are added in this order, so `current` is the head of the walk. The log is
    // cleared of their start events.
    void SetUp() override {
        TweenTest::SetUp();
        oldest = probe("oldest", 5);
        next = probe("next", 5);
        current = probe("current", 5);
        for (const auto& t : {oldest, next, current})
            tweener.addTween(t, true);
        log.clear();
    }
    void onCurrent(const char* type, std::function<void()> action) {
        current->addEventListener(type, [action = std::move(action)](platform::Event&) { action(); });
    }

    std::shared_ptr<Probe> oldest, next, current; // current is the head, next is visited after it
};

// The `parent()` guard makes the removal happen at most once. After `next.reset()` the list owns
// `next` alone, so removing it during `current`'s update frees it while the walk is still running,
// and the walk goes on to `oldest`.
TEST_F(TweenWalkTest, RemovingTheNextTweenSkipsIt) {
    Probe* victim = next.get();
    onCurrent(TweenEvent::UPDATE, [&] {
        if (victim->parent()) tweener.removeTween(*victim);
    });
    next.reset(); // only the list holds it now: its removal must leave the walk nothing dangling
    tweener.updateTweens();
    EXPECT_EQ(log, (std::vector<std::string>{"current:update", "oldest:update"}));
}

// `next` logs start when the other tweener adds and starts it. The first walk leaves its time at
// 0, and only `other.updateTweens()` advances it, to 1.
TEST_F(TweenWalkTest, ATweenMovedToAnotherTweenerIsLeftToIt) {
    Tweener other;
    onCurrent(TweenEvent::UPDATE, [&] {
        if (next->parent() == &tweener) other.addTween(tweener.removeTween(*next), true);
    });
    tweener.updateTweens();
    EXPECT_EQ(log, (std::vector<std::string>{"current:update", "next:start", "oldest:update"}));
    EXPECT_EQ(next->time(), 0);
    other.updateTweens();
    EXPECT_EQ(next->time(), 1);
}

TEST_F(TweenWalkTest, ClearingTheListStopsTheWalk) {
    onCurrent(TweenEvent::UPDATE, [&] { tweener.clearTweens(); });
    tweener.updateTweens();
    EXPECT_EQ(log, (std::vector<std::string>{"current:update"}));
}

// 0.8 × 5 puts the time at 4, so the next step reaches 5. The cancel in the update listener
// unlinks `current`, yet that update still ends with one finish, and the walk continues to `next`.
// The second walk no longer sees `current`.
TEST_F(TweenWalkTest, ATweenCancelledInItsLastUpdateIsStillFinishedOnce) {
    current->set_percent(0.8); // its next update reaches the end
    onCurrent(TweenEvent::UPDATE, [&] { current->cancel(); });
    tweener.updateTweens();
    EXPECT_EQ(log,
              (std::vector<std::string>{"current:update", "current:finish", "next:update", "oldest:update"}));
    EXPECT_EQ(current->parent(), nullptr);
    EXPECT_FALSE(current->active);
    EXPECT_FALSE(current->finishFlag());
    EXPECT_EQ(current->time(), 5) << "a kept tween rests at its end";
    log.clear();
    tweener.updateTweens();
    EXPECT_EQ(log, (std::vector<std::string>{"next:update", "oldest:update"}));
}

// A duration-3 alarm is cancelled in the update where its remaining time reaches 0. It is then
// restarted by one of three routes, either inside that update or after the walk. Its `complete`
// callback fires together with finish, so `rings` must equal `finishes` at every step.
TEST_F(TweenTest, ATweenCancelledAsItReachedItsEndRunsItsFullLengthWhenRestarted) {
    // Every way of starting again, within the update that reached the end or later: the end reached by
    // the cut-short run must not finish the new one.
    struct Route {
        const char* name;
        std::function<void(Tweener&, const std::shared_ptr<Alarm>&)> restart;
    };
    const Route routes[] = {
        {"start",
         [](Tweener& owner, const std::shared_ptr<Alarm>& a) {
             owner.addTween(a);
             a->start();
         }},
        {"Alarm.reset",
         [](Tweener& owner, const std::shared_ptr<Alarm>& a) {
             owner.addTween(a);
             a->reset(3);
         }},
        {"addTween started",
         [](Tweener& owner, const std::shared_ptr<Alarm>& a) { owner.addTween(a, true); }},
    };
    for (bool withinTheLastUpdate : {true, false}) {
        for (const Route& route : routes) {
            SCOPED_TRACE(std::string(route.name) + (withinTheLastUpdate ? ", at once" : ", later"));
            int rings = 0;
            auto alarm = std::make_shared<Alarm>(3, [&](platform::Event&) { ++rings; });
            int finishes = 0;
            alarm->addEventListener(TweenEvent::FINISH, [&](platform::Event&) { ++finishes; });
            bool cancelAtEnd = true;
            alarm->addEventListener(TweenEvent::UPDATE, [&](platform::Event&) {
                // Only the first update with no time left triggers the cancel, so the restarted
                // run can reach its own end undisturbed.
                if (!cancelAtEnd || alarm->get_remaining() > 0) return;
                cancelAtEnd = false;
                alarm->cancel();
                if (withinTheLastUpdate) route.restart(tweener, alarm);
            });
            tweener.addTween(alarm, true);
            for (int i = 0; i < 3; ++i)
                tweener.updateTweens();
            // Cancelled within its last update, the run still ends with its "finish" unless a new
            // run began in that same update.
            const int firstRunFinishes = withinTheLastUpdate ? 0 : 1;
            ASSERT_EQ(finishes, firstRunFinishes);
            if (!withinTheLastUpdate) {
                ASSERT_FALSE(alarm->active);
                route.restart(tweener, alarm);
            }
            // The restarted run must take three full steps, with elapsed 1, 2 and 3, and finish
            // only at the third.
            for (int step = 1; step <= 3; ++step) {
                tweener.updateTweens();
                EXPECT_EQ(alarm->get_elapsed(), step);
                EXPECT_EQ(finishes, firstRunFinishes + (step == 3 ? 1 : 0)) << "after step " << step;
                EXPECT_EQ(rings, finishes);
            }
            // Empties the tweener so that each route starts from an empty list.
            tweener.clearTweens();
        }
    }
}

// `current` finishes in this walk. Its finish listener removes `next`, so the walk moves from
// `current` straight to `oldest`.
TEST_F(TweenWalkTest, AFinishListenerRemovingTheNextTween) {
    current->set_percent(0.8);
    onCurrent(TweenEvent::FINISH, [&] { tweener.removeTween(*next); });
    tweener.updateTweens();
    EXPECT_EQ(log, (std::vector<std::string>{"current:update", "current:finish", "oldest:update"}));
}

// `late` is started at once but is not updated in the walk that added it. In the next walk it is
// the newest tween, so it comes first.
TEST_F(TweenWalkTest, TweensAddedDuringTheWalkWaitForTheNextUpdate) {
    auto late = probe("late", 5);
    onCurrent(TweenEvent::UPDATE, [&] {
        if (!late->parent()) tweener.addTween(late, true);
    });
    tweener.updateTweens();
    EXPECT_EQ(log,
              (std::vector<std::string>{"current:update", "late:start", "next:update", "oldest:update"}));
    log.clear();
    tweener.updateTweens();
    EXPECT_EQ(log.front(), "late:update");
}

// After one fixed step of a duration-2 alarm, elapsed is 1 and 1 remains. A step of 1.5 then takes
// elapsed to 2.5, so listeners see -0.5 remaining. After that, the finish clamps elapsed to the
// duration, so 0 remains. `reset(4)` makes the alarm active again with the new duration.
TEST_F(TweenTest, AlarmCountsAndResets) {
    int rings = 0;
    auto alarm = std::make_shared<Alarm>(2, [&](platform::Event&) { ++rings; });
    tweener.addTween(alarm, true);
    tweener.updateTweens();
    EXPECT_EQ(alarm->get_elapsed(), 1);
    EXPECT_EQ(alarm->get_remaining(), 1);
    double remainingDuringLastUpdate = 0;
    QRW::fixed = false;
    QRW::elapsed = 1.5;
    alarm->addEventListener(TweenEvent::UPDATE,
                            [&](platform::Event&) { remainingDuringLastUpdate = alarm->get_remaining(); });
    tweener.updateTweens();
    EXPECT_EQ(remainingDuringLastUpdate, -0.5);
    EXPECT_EQ(rings, 1);
    EXPECT_EQ(alarm->get_elapsed(), alarm->get_duration());
    EXPECT_EQ(alarm->get_remaining(), 0);
    alarm->reset(4);
    EXPECT_TRUE(alarm->active);
    EXPECT_EQ(alarm->get_duration(), 4);
    EXPECT_EQ(alarm->get_remaining(), 4);
}

} // namespace
