/*
 * Checks the value tweens that drive numbers: VarTween writing one named property, MultiVarTween
 * writing several, and NumTween holding its own value. Target implements PropertyAccess through
 * one shared table of getter and setter lambdas. It logs each setter call, so the tests can see
 * the order of writes, raw values before clamping, and whether anything was written at all. Each
 * test adds its tweens to the fixture's Tweener before calling tween(), then advances with run().
 * Completion listeners bump a counter, and errorOf turns a thrown std::runtime_error into its
 * message.
 */
#include "engine/PropertyAccess.h"

#include "EngineTestSupport.h"

#include "engine/Globals.h"
#include "engine/QRW.h"
#include "engine/Tweener.h"
#include "engine/tweens/Tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using quarrow::Ease;
using quarrow::MultiVarTween;
using quarrow::NumTween;
using quarrow::PropertyAccess;
using quarrow::PropertyTable;
using quarrow::QRW;
using quarrow::Tweener;
using quarrow::TweenType;
using quarrow::VarTween;

// A target answering to "x", "y", a clamping "alpha", an integer "count" and an unreadable "broken";
// it records every setter call in order.
class Target : public PropertyAccess {
public:
    // broken starts as a quiet NaN so its getter reads as a non-number; the set-up tests expect
    // that property to be rejected as "not numeric".
    double x = 0, y = 0, alpha = 1, broken = std::numeric_limits<double>::quiet_NaN();
    int count = 0;
    // Filled by setProperty before the table is consulted, so a name is logged even when the set
    // fails.
    std::vector<std::string> writes;
    // Holds each value as the alpha setter receives it, before clamping, so an eased overshoot
    // above 1 stays visible.
    std::vector<double> alphaWrites;

    std::optional<double> getProperty(std::string_view name) const override {
        return table().get(*this, name);
    }
    bool setProperty(std::string_view name, double value) override {
        writes.emplace_back(name);
        return table().set(*this, name, value);
    }

private:
    // Built once by an immediately invoked lambda and shared by every Target; C++ initialises a
    // function-local static only once, even under concurrent first calls.
    static const PropertyTable<Target>& table() {
        static const PropertyTable<Target> t = [] {
            PropertyTable<Target> t;
            t.add(
                "x", [](const Target& o) { return o.x; }, [](Target& o, double v) { o.x = v; });
            t.add(
                "y", [](const Target& o) { return o.y; }, [](Target& o, double v) { o.y = v; });
            t.add(
                "alpha", [](const Target& o) { return o.alpha; },
                [](Target& o, double v) {
                    o.alphaWrites.push_back(v);
                    // Clamps to 0..1: a write of 1.05 leaves alpha at 1 while alphaWrites keeps
                    // 1.05.
                    o.alpha = v < 0 ? 0 : v > 1 ? 1 : v;
                });
            t.add(
                "count", [](const Target& o) { return double(o.count); },
                [](Target& o, double v) { o.count = static_cast<int>(std::trunc(v)); });
            t.add(
                "broken", [](const Target& o) { return o.broken; },
                [](Target& o, double v) { o.broken = v; });
            return t;
        }();
        return t;
    }
};

class ValueTweenTest : public enginetest::FixedFrameTest {
protected:
    // In these tests each updateTweens call is one step of a tween's duration: a tween of duration
    // 4 has finished after run(4).
    void run(int updates) {
        for (int i = 0; i < updates; ++i)
            tweener.updateTweens();
    }

    // Only std::runtime_error is caught; any other exception leaves the test. An empty string
    // means nothing was thrown.
    template <typename Fn> static std::string errorOf(Fn&& fn) {
        try {
            fn();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }

    Tweener tweener;
    std::shared_ptr<Target> target = std::make_shared<Target>();
    int completions = 0;
    // Passed to tween constructors as their completion listener; each finish adds one.
    platform::Listener countCompletion = [this](platform::Event&) { ++completions; };
};

TEST_F(ValueTweenTest, VarTweenWritesUnclampedValuesThroughTheSetter) {
    target->alpha = 0.5;
    auto t = std::make_shared<VarTween>(countCompletion);
    tweener.addTween(t);
    t->tween(target, "alpha", 1, 4, Ease::backOut);
    run(4);
    ASSERT_EQ(target->alphaWrites.size(), 4u);
    // Start 0.5, change 0.5, eased at step 1 of 4: 0.5 + 0.5 × backOut(0.25).
    EXPECT_DOUBLE_EQ(target->alphaWrites[0], 0.5 + 0.5 * Ease::backOut(0.25));
    EXPECT_GT(target->alphaWrites[1], 1); // the overshoot reaches the setter, which clamps it
    EXPECT_EQ(target->alphaWrites.back(), 1);
    EXPECT_EQ(target->alpha, 1);
    EXPECT_EQ(completions, 1);
}

TEST_F(ValueTweenTest, UpdateListenersSeeThePreviousValue) {
    auto t = std::make_shared<VarTween>();
    std::vector<double> seen;
    // The listener reads x as it stands when "update" fires. With 0 to 10 over 2 steps it sees 0
    // then 5, so the event comes before the step's write.
    t->addEventListener("update", [&](platform::Event&) { seen.push_back(target->x); });
    tweener.addTween(t);
    t->tween(target, "x", 10, 2);
    run(2);
    EXPECT_EQ(seen, (std::vector<double>{0, 5}));
    EXPECT_EQ(target->x, 10);
}

TEST_F(ValueTweenTest, IntegerPropertyTruncatesTowardZeroOnOvershoot) {
    auto t = std::make_shared<VarTween>();
    tweener.addTween(t);
    t->tween(target, "count", 100, 4, Ease::backIn);
    run(1);
    // backIn(0.25) × 100 is about −6.4: toward zero gives −6 where a floor would give −7.
    EXPECT_EQ(target->count, static_cast<int>(std::trunc(100 * Ease::backIn(0.25))));
    EXPECT_EQ(target->count, -6);
    run(3);
    EXPECT_EQ(target->count, 100);
}

// A tween already running from 0 to 8 over 4 steps is given three bad set-ups; each must throw its
// message and change nothing.
TEST_F(ValueTweenTest, SetUpErrorsLeaveARunningTweenUntouched) {
    auto other = std::make_shared<Target>();
    struct Case {
        const char* what;
        std::shared_ptr<Target> object;
        std::string property;
        std::string message;
    };
    const Case cases[] = {
        {"null object", nullptr, "x", "A valid object was not passed."},
        {"unknown name", other, "z", "The property \"z\" does not exist."},
        {"NaN value", other, "broken", "The property \"broken\" is not numeric."},
    };
    auto t = std::make_shared<VarTween>();
    tweener.addTween(t);
    t->tween(target, "x", 8, 4);
    run(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each bad call also asks for a new end value, duration and ease; none of them may take
        // effect.
        EXPECT_EQ(errorOf([&] { t->tween(c.object, c.property, 50, 1, Ease::quadIn); }), c.message);
    }
    run(1);
    EXPECT_EQ(target->x, 4); // still the first set-up: its object, range, duration and linear progress
    EXPECT_TRUE(other->writes.empty());
    EXPECT_EQ(t->get_percent(), 0.5);
}

TEST_F(ValueTweenTest, LoopingVarTweenRestartsFromItsStoredStart) {
    target->x = 2;
    auto t = std::make_shared<VarTween>(nullptr, TweenType::Looping);
    tweener.addTween(t);
    t->tween(target, "x", 6, 2);
    run(2);
    EXPECT_EQ(target->x, 6);
    // With start 2 and end 6 over 2 steps, the third update is step 1 of the second pass: 2 + 0.5
    // × 4 = 4.
    run(1);
    EXPECT_EQ(target->x, 4); // halfway from 2 again, not from 6
}

// With zero duration, each kind of tween finishes inside tween() itself and later updates do
// nothing.
TEST_F(ValueTweenTest, ZeroDurationCompletesAtOnceAndWritesNothing) {
    target->x = 3;
    auto v = std::make_shared<VarTween>(countCompletion);
    auto n = std::make_shared<NumTween>(countCompletion);
    auto m = std::make_shared<MultiVarTween>(countCompletion);
    for (const auto& t : std::initializer_list<std::shared_ptr<quarrow::Tween>>{v, n, m})
        tweener.addTween(t);
    v->tween(target, "x", 9, 0);
    n->tween(5, 9, 0);
    m->tween(target, {{"x", 9}, {"y", 9}}, 0);
    EXPECT_EQ(completions, 3); // each started once: one "finish" apiece
    run(2);
    EXPECT_EQ(completions, 3);
    EXPECT_EQ(target->x, 3);
    // NumTween's value is set to the start, 5, and never moves toward 9.
    EXPECT_EQ(n->value, 5);
    EXPECT_TRUE(target->writes.empty());
}

TEST_F(ValueTweenTest, NumTweenDrivesItsValue) {
    auto n = std::make_shared<NumTween>();
    EXPECT_EQ(n->value, 0);
    tweener.addTween(n);
    // quadIn squares the progress: after 2 of 4 steps, 0.5² = 0.25, so 10 + 0.25 × 10 = 12.5. The
    // value takes the start at once, before any update.
    n->tween(10, 20, 4, Ease::quadIn);
    EXPECT_EQ(n->value, 10);
    run(2);
    EXPECT_EQ(n->value, 12.5);
    run(2);
    EXPECT_EQ(n->value, 20);
}

TEST_F(ValueTweenTest, MultiVarTweenWritesLastToFirstAndOvershoots) {
    target->y = 10;
    auto m = std::make_shared<MultiVarTween>(countCompletion);
    tweener.addTween(m);
    m->tween(target, {{"x", 100}, {"y", 20}}, 4, Ease::backOut);
    run(1);
    // The pairs are written in reverse order of the list: y, then x.
    EXPECT_EQ(target->writes, (std::vector<std::string>{"y", "x"}));
    run(1);
    // backOut overshoots both ends at step 2 of 4; the last step lands exactly on 100 and 20.
    EXPECT_GT(target->x, 100);
    EXPECT_GT(target->y, 20);
    run(2);
    EXPECT_EQ(target->x, 100);
    EXPECT_EQ(target->y, 20);
    EXPECT_EQ(completions, 1);
}

TEST_F(ValueTweenTest, MultiVarTweenEdgeLists) {
    auto m = std::make_shared<MultiVarTween>(countCompletion);
    tweener.addTween(m);
    // An empty list still makes the tween active and completes it after its duration of 2.
    m->tween(target, {}, 2);
    EXPECT_TRUE(m->active);
    run(2);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(target->writes.empty());

    m->tween(nullptr, {{"x", 5}, {"anything", 1}}, 2); // no object: nothing to check, nothing written
    run(2);
    EXPECT_EQ(completions, 2);
}

// Every name is checked before anything changes: "y" is valid, but it must not be applied when a
// later name fails.
TEST_F(ValueTweenTest, MultiVarTweenRejectsBadNamesBeforeChangingAnything) {
    auto m = std::make_shared<MultiVarTween>();
    tweener.addTween(m);
    m->tween(target, {{"x", 8}}, 4);
    run(1);
    EXPECT_EQ(errorOf([&] {
                  m->tween(target, {{"y", 1}, {"z", 1}}, 1);
              }),
              "The property \"z\" does not exist.");
    EXPECT_EQ(errorOf([&] {
                  m->tween(target, {{"y", 1}, {"broken", 1}}, 1);
              }),
              "The property \"broken\" is not numeric.");
    target->writes.clear();
    run(1);
    // The first set-up, x from 0 to 8 over 4, is still the one running: after 2 steps only x is
    // written, with 4.
    EXPECT_EQ(target->writes, (std::vector<std::string>{"x"}));
    EXPECT_EQ(target->x, 4);
}

TEST_F(ValueTweenTest, ATargetThatHasGoneIsNoLongerWritten) {
    auto m = std::make_shared<MultiVarTween>(countCompletion);
    auto v = std::make_shared<VarTween>(countCompletion);
    tweener.addTween(m);
    tweener.addTween(v);
    m->tween(target, {{"x", 1}}, 2);
    v->tween(target, "y", 1, 2);
    // The fixture held the only pointer the test created. Both tweens must still run their two
    // steps and each send its completion.
    target.reset();
    run(2);
    EXPECT_EQ(completions, 2);
}

} // namespace
