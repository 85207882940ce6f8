// Gestures recognised from the touch points step by step: tap, double tap, long press, move, pinch and
// two-finger tap, with where they start, their size and how long each is seen as running, just started
// and just ended.
#include "TouchScript.h"

#include "engine/utils/Gesture.h"

#include <cmath>
#include <string>

using namespace quarrow;
using namespace enginetest;

namespace {

/// Every gesture with a flag set, as "NAME[cpr]": c running (check), p just started, r ended.
std::string gestures() {
    // The table is indexed by each type's value with slot 0 unused, so it matches only while TAP
    // to TWO_FINGER_TAP are 1 to 6 in this order.
    const char* names[] = {"", "TAP", "DOUBLE_TAP", "LONG_PRESS", "MOVE", "PINCH", "TWO_FINGER_TAP"};
    std::string out;
    for (int type = Gesture::TAP; type <= Gesture::TWO_FINGER_TAP; ++type) {
        bool c = Gesture::check(type), p = Gesture::pressed(type), r = Gesture::released(type);
        // Types with no flag are left out, so an empty string means no gesture is running,
        // starting or ending.
        if (!c && !p && !r) continue;
        if (!out.empty()) out += " ";
        out += std::string(names[type]) + "[" + (c ? "c" : "-") + (p ? "p" : "-") + (r ? "r" : "-") + "]";
    }
    return out;
}

const char* modeName() {
    // "none" stands for a mode that was never set, and "?" for a value outside the listed cases.
    if (!Gesture::mode) return "none";
    switch (*Gesture::mode) {
    case GestureMode::READY:
        return "READY";
    case GestureMode::SINGLE_TOUCH:
        return "SINGLE_TOUCH";
    case GestureMode::SINGLE_MOVE:
        return "SINGLE_MOVE";
    case GestureMode::MULTI_TOUCH:
        return "MULTI_TOUCH";
    case GestureMode::MULTI_MOVE:
        return "MULTI_MOVE";
    case GestureMode::FINISHED:
        return "FINISHED";
    }
    return "?";
}

/// Touches with gestures enabled, in steps of 1/8 s (so that the double-tap window falls by exactly 1/4
/// per step).
class GestureTest : public TouchScript {
protected:
    void SetUp() override {
        TouchScript::SetUp();
        // The step length is set after TouchScript's own SetUp. enable comes last, which leaves
        // the recogniser in READY.
        stepSeconds = 0.125;
        Gesture::enable();
    }
};

TEST_F(GestureTest, RecognisedGesturesStepByStep) {
    struct Case {
        const char* what;
        const char* script;
        const char* gestures;
        const char* mode;
    };
    // With 1/8 s steps, four steps after a finger comes down make 0.5 s, the default long-press
    // time, and three steps (0.375 s) do not. (13, 14) lies exactly 5 from (10, 10), the default
    // dead zone, so it is not travel, while 15.01 is. Travel first turns the mode to SINGLE_MOVE,
    // and the MOVE gesture starts one update later.
    const Case cases[] = {
        {"a finger down", "B1@10,10 S", "", "SINGLE_TOUCH"},
        {"a tap, in the update of the lift", "B1@10,10 S E1@10,10 S", "TAP[cpr]", "READY"},
        {"a tap, one step later", "B1@10,10 S E1@10,10 S S", "TAP[c-r]", "READY"},
        {"a tap, two steps later", "B1@10,10 S E1@10,10 S S S", "", "READY"},
        {"a tap within the dead zone", "B1@10,10 S M1@13,14 S E1@13,14 S", "TAP[cpr]", "READY"},
        {"down and up between two frames is not counted", "B1@10,10 E1@10,10 S S", "", "READY"},
        {"a double tap", "B1@10,10 S E1@10,10 S B2@10,10 S E2@10,10 S", "DOUBLE_TAP[cpr]", "READY"},
        {"two taps whose lifts are 0.5 s apart", "B1@10,10 S E1@10,10 S S0.25 B2@10,10 S E2@10,10 S",
         "TAP[cpr]", "READY"},
        // The double tap leaves the window where it was (0.5); had it been reopened, the third would be
        // a double tap again.
        {"a tap after a double tap", "B1 S E1 S B2 S E2 S B3 S E3 S", "TAP[cpr]", "READY"},
        {"held for 0.375 s", "B1@10,10 S S S", "", "SINGLE_TOUCH"},
        {"held for 0.5 s: a long press", "B1@10,10 S S S S", "LONG_PRESS[cp-]", "SINGLE_TOUCH"},
        {"a long press, lifted", "B1@10,10 S S S S S E1@10,10 S", "LONG_PRESS[c-r]", "READY"},
        {"lifted in the step that takes it to 0.5 s: a long press", "B1@10,10 S E1@10,10 S0.375",
         "LONG_PRESS[cpr]", "READY"},
        {"travel of exactly the dead zone", "B1@10,10 S M1@13,14 S", "", "SINGLE_TOUCH"},
        {"travel just beyond the dead zone", "B1@10,10 S M1@15.01,10 S", "", "SINGLE_MOVE"},
        {"a move", "B1@10,10 S M1@15.01,10 S S", "MOVE[cp-]", "SINGLE_MOVE"},
        {"a move, followed", "B1@10,10 S M1@30,10 S S M1@40,10 S", "MOVE[c--]", "SINGLE_MOVE"},
        {"a move, lifted", "B1@10,10 S M1@30,10 S S E1@30,10 S", "MOVE[c-r]", "READY"},
        {"a second finger during a move", "B1@10,10 S M1@30,10 S S B2@50,50 S",
         "MOVE[c--] TWO_FINGER_TAP[cp-]", "SINGLE_MOVE"},
        {"and lifted again", "B1@10,10 S M1@30,10 S S B2@50,50 S E2@50,50 S", "MOVE[c--] TWO_FINGER_TAP[c-r]",
         "SINGLE_MOVE"},
        {"two fingers down", "B1@10,10 B2@50,10 S", "", "MULTI_TOUCH"},
        {"a two-finger tap", "B1@10,10 B2@50,10 S E1@10,10 S", "TWO_FINGER_TAP[cpr]", "FINISHED"},
        {"a second finger joining a still one", "B1@10,10 S B2@50,10 S E2@50,10 S", "TWO_FINGER_TAP[cpr]",
         "FINISHED"},
        {"the finger left after a two-finger tap makes nothing", "B1@10,10 B2@50,10 S E1@10,10 S S S S S S",
         "", "FINISHED"},
        {"until it lifts", "B1@10,10 B2@50,10 S E1@10,10 S S E2@50,10 S", "", "READY"},
        {"one of two fingers travels: no pinch", "B1@100,100 B2@120,100 S M1@80,100 S", "", "MULTI_TOUCH"},
        {"a pinch", "B1@100,100 B2@120,100 S M1@90,100 M2@130,100 S", "PINCH[cp-]", "MULTI_TOUCH"},
        {"a pinch, one finger lifted: no two-finger tap",
         "B1@100,100 B2@120,100 S M1@90,100 M2@130,100 S E2 S", "PINCH[c-r]", "FINISHED"},
    };
    // The touch and gesture state is static, so each case tears down, resets everything and sets
    // up again before its script runs.
    for (const Case& c : cases) {
        TearDown();
        test::resetEverything();
        SetUp();
        run(c.script);
        EXPECT_EQ(gestures(), c.gestures) << c.what << ": " << c.script;
        EXPECT_STREQ(modeName(), c.mode) << c.what << ": " << c.script;
    }
}

TEST_F(GestureTest, WhereGesturesStartAndHowBigTheyAre) {
    // A tap is placed where its finger came down.
    run("B1@10,20 S E1@10,20 S");
    auto tap = Gesture::get(Gesture::TAP);
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->x, 10);
    EXPECT_EQ(tap->y, 20);

    // The update that starts a move and the next one count no time.
    run("B2@10,10 S M2@15.01,10 S M2@13,14 S S S");
    auto move = Gesture::get(Gesture::MOVE);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->x, 10) << "a move starts where the finger came down";
    EXPECT_EQ(move->x2, 13);
    EXPECT_EQ(move->y2, 14);
    // From (10, 10) to (13, 14) the distance is 5, the 3-4-5 triangle. The velocity is that
    // distance over the counted time: 5 / 0.125 = 40.
    EXPECT_DOUBLE_EQ(move->magnitude, 5);
    EXPECT_DOUBLE_EQ(move->get_distance(), 5);
    EXPECT_DOUBLE_EQ(move->time, 0.125);
    EXPECT_DOUBLE_EQ(move->get_velocity(), 40);
    EXPECT_EQ(move->get_angle(), 0);
}

TEST_F(GestureTest, APinchComparesTheFingersDistanceWithTheirStartDistance) {
    run("B1@100,100 B2@120,100 S M1@90,100 M2@130,100 S");
    auto pinch = Gesture::get(Gesture::PINCH);
    ASSERT_TRUE(pinch);
    // The magnitude is the start distance over the current one. The fingers begin 20 apart and are
    // now 40 apart, so 20 / 40 = 0.5; at 32 apart it becomes 20 / 32.
    EXPECT_DOUBLE_EQ(pinch->magnitude, 0.5) << "spread to twice the distance";
    EXPECT_EQ(pinch->x, 110) << "halfway between where the fingers came down";
    EXPECT_EQ(pinch->y, 100);
    run("M1@94,100 M2@126,100 S");
    EXPECT_DOUBLE_EQ(pinch->magnitude, 20.0 / 32);
    // Both fingers on one point: no ratio, the last one stays.
    run("M1@110,110 M2@110,110 S");
    EXPECT_DOUBLE_EQ(pinch->magnitude, 20.0 / 32);
}

TEST_F(GestureTest, ATwoFingerTapLiesHalfwayBetweenTheFingers) {
    run("B1@10,20 B2@50,60 S E1@10,20 S");
    auto tap = Gesture::get(Gesture::TWO_FINGER_TAP);
    ASSERT_TRUE(tap);
    // The tap lies halfway between the fingers: (10 + 50) / 2 = 30 and (20 + 60) / 2 = 40.
    EXPECT_EQ(tap->x, 30);
    EXPECT_EQ(tap->y, 40);
}

TEST_F(GestureTest, DisablingStopsTheRecogniserAndEnablingStartsItAfresh) {
    run("B1@10,10 S");
    // Disabling leaves the mode as it was, so it still reads SINGLE_TOUCH while steps pass.
    Gesture::disable();
    run("S S S S S");
    EXPECT_EQ(gestures(), "") << "no long press while disabled";
    EXPECT_STREQ(modeName(), "SINGLE_TOUCH");
    // Enabling puts the mode back to READY, and the next update finds the held finger again. By
    // then the finger has been down eight steps, 1 s, past 0.5 s, so the long press shows on the
    // following update, not after another 0.5 s.
    Gesture::enable();
    EXPECT_STREQ(modeName(), "READY");
    run("S");
    EXPECT_STREQ(modeName(), "SINGLE_TOUCH");
    run("S");
    EXPECT_EQ(gestures(), "LONG_PRESS[cp-]") << "the finger's own time counts";
}

TEST_F(GestureTest, StartingAndFinishingByHand) {
    EXPECT_FALSE(Gesture::get(Gesture::MOVE));
    Gesture::start(Gesture::MOVE, 4, 5);
    // Starting a running gesture leaves it as it is, so its start stays at (4, 5).
    Gesture::start(Gesture::MOVE, 6, 7);
    EXPECT_EQ(Gesture::get(Gesture::MOVE)->x, 4) << "a running gesture is not restarted";
    // Finishing a gesture that was not running still records it as just released.
    Gesture::finish(Gesture::PINCH);
    EXPECT_EQ(gestures(), "MOVE[cp-] PINCH[--r]") << "finishing makes the record";
    // finishAll adds the released flag to MOVE, which in this same update is still running and
    // just started.
    Gesture::finishAll();
    EXPECT_EQ(gestures(), "MOVE[cpr] PINCH[--r]");
    EXPECT_FALSE(Gesture::get(Gesture::PINCH)) << "get gives running gestures only";

    GestureType type;
    type.start(1, 2);
    type.magnitude = 3;
    type.time = 4;
    // reset clears time and active but keeps the magnitude. With time 0, get_velocity gives 0
    // rather than dividing by it.
    type.reset();
    EXPECT_EQ(type.magnitude, 3) << "reset keeps the magnitude";
    EXPECT_EQ(type.time, 0);
    EXPECT_FALSE(type.active);
    EXPECT_EQ(type.get_velocity(), 0) << "no time, no velocity";
}

TEST_F(GestureTest, TouchesWithoutARecordLeaveTheOrder) {
    run("B1@10,10 B2@20,20");
    // Erasing touch 1 from the map leaves its id in the order until the next update drops it.
    Input::get_touches().erase(1);
    step(stepSeconds);
    EXPECT_EQ(Input::get_touchOrder(), std::vector<int>{2});
    EXPECT_STREQ(modeName(), "SINGLE_TOUCH");
    std::vector<int> order{5, 2};
    // getTouch looks up the id at the given place in the order. Id 5 has no touch and place 2 is
    // past the end, so both give nullptr.
    EXPECT_EQ(Gesture::getTouch(Input::get_touches(), order, 0), nullptr);
    EXPECT_EQ(Gesture::getTouch(Input::get_touches(), order, 1), Input::get_touches().at(2));
    EXPECT_EQ(Gesture::getTouch(Input::get_touches(), order, 2), nullptr);
}

TEST_F(GestureTest, ResetPutsTheSettingsBackToTheirDefaults) {
    Gesture::longPressTime = 3;
    Gesture::doubleTapTime = -1;
    Gesture::deadZone = 0;
    // reset restores a 0.5 s long press, a 0.5 s double-tap window and a dead zone of 5.
    Gesture::reset();
    EXPECT_EQ(Gesture::longPressTime, 0.5);
    EXPECT_EQ(Gesture::doubleTapTime, 0.5);
    EXPECT_EQ(Gesture::deadZone, 5);
}

TEST_F(GestureTest, NoDoubleTapWithoutAWindow) {
    // A window of 0 lets no second tap count as a double tap, even one step after the first lift.
    Gesture::doubleTapTime = 0;
    run("B1@10,10 S E1@10,10 S B2@10,10 S E2@10,10 S");
    EXPECT_EQ(gestures(), "TAP[cpr]");
    Gesture::doubleTapTime = -1;
    run("B3@10,10 S E3@10,10 S S S B4@10,10 S E4@10,10 S");
    EXPECT_EQ(gestures(), "TAP[cpr]") << "a negative time opens no window either";
}

} // namespace
