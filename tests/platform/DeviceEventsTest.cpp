// Touch points and game controllers as the stage hears them: the system's readings in stage terms, small
// numbers for devices and fingers, touch events only on a stage with a touch screen, and nothing left
// down when the focus goes or a controller is pulled out.
#include "platform/Headless.h"
#include "platform/JoystickEvent.h"
#include "platform/JoystickMap.h"
#include "platform/Lib.h"
#include "platform/Multitouch.h"
#include "platform/Stage.h"
#include "platform/TouchEvent.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The table shows joystickAxisValue scaling the raw reading by 32767, so 16384 gives 16384 /
// 32767. It also clamps the one reading past the range: -32768 gives -1 rather than a value just
// below it.
TEST(JoystickMap, AxisReadingsSpanMinusOneToOne) {
    const std::pair<int, double> cases[] = {
        {0, 0}, {32767, 1}, {-32767, -1}, {-32768, -1}, {16384, 16384 / 32767.0}, {-1, -1 / 32767.0},
    };
    for (const auto& [raw, value] : cases)
        EXPECT_DOUBLE_EQ(joystickAxisValue(raw), value) << raw;
}

// Each bit adds one direction: 1 is up (y -1), 2 is right, 4 is down (y 1) and 8 is left. So 3
// gives (1, -1), 12 gives (-1, 1), and opposite bits sum to zero.
TEST(JoystickMap, HatBitsGiveDirections) {
    struct Case {
        int bits;
        double x, y;
    };
    const Case cases[] = {
        {0, 0, 0},  {1, 0, -1}, {2, 1, 0},   {4, 0, 1},
        {8, -1, 0}, {3, 1, -1}, {12, -1, 1}, {5, 0, 0}, // up and down together cancel out
    };
    for (const Case& c : cases) {
        EXPECT_EQ(joystickHatPosition(c.bits), Point(c.x, c.y)) << c.bits;
    }
}

// Traced: three new pairs take 0, 1 and 2. Releasing {700, 3} returns its number 0, and a second
// release returns -1. The next new pair then takes the freed 0 rather than 3. After clear the
// numbering starts again at 0.
TEST(JoystickMap, IdsGetTheLowestFreeNumberUntilLetGo) {
    IdNumbering numbers;
    EXPECT_EQ(numbers.acquire({700, 3}), 0);
    EXPECT_EQ(numbers.acquire({700, 9}), 1);
    EXPECT_EQ(numbers.acquire({12, 3}), 2);
    EXPECT_EQ(numbers.acquire({700, 3}), 0) << "an id keeps its number";
    EXPECT_EQ(numbers.release({700, 3}), 0);
    EXPECT_EQ(numbers.find({700, 3}), -1);
    EXPECT_EQ(numbers.release({700, 3}), -1) << "let go once only";
    EXPECT_EQ(numbers.acquire({55, 0}), 0) << "a freed number is reused first";
    EXPECT_EQ(numbers.find({12, 3}), 2);
    numbers.clear();
    EXPECT_EQ(numbers.acquire({12, 3}), 0);
}

/// A headless stage that writes down every touch and controller event it dispatches.
class DeviceStage : public ::testing::Test {
protected:
    // The listeners sit on the stage itself, so every touch and controller event that reaches it
    // becomes one line of text. Each test then compares the whole ordered list.
    void SetUp() override {
        Headless::start(200, 100, nullptr);
        for (const char* type : {TouchEvent::TOUCH_BEGIN, TouchEvent::TOUCH_MOVE, TouchEvent::TOUCH_END}) {
            Lib::stage()->addEventListener(type, [this](Event& e) {
                auto& t = dynamic_cast<TouchEvent&>(e);
                std::ostringstream line;
                line << t.type << " " << t.touchPointID << " " << t.stageX << "," << t.stageY;
                heard.push_back(line.str());
            });
        }
        for (const char* type :
             {JoystickEvent::AXIS_MOVE, JoystickEvent::BALL_MOVE, JoystickEvent::BUTTON_DOWN,
              JoystickEvent::BUTTON_UP, JoystickEvent::HAT_MOVE}) {
            Lib::stage()->addEventListener(type, [this](Event& e) {
                auto& j = dynamic_cast<JoystickEvent&>(e);
                std::ostringstream line;
                // Lines read "type device/id". Axis moves append every axis value of the device,
                // hat and ball moves append x,y, and button events append nothing more.
                line << j.type << " " << j.device << "/" << j.id;
                if (j.type == JoystickEvent::AXIS_MOVE) {
                    for (double v : j.axis)
                        line << " " << v;
                } else if (j.type != JoystickEvent::BUTTON_DOWN && j.type != JoystickEvent::BUTTON_UP) {
                    line << " " << j.x << "," << j.y;
                }
                heard.push_back(line.str());
            });
        }
    }
    std::vector<std::string> heard;
};

// There are three gates here: no touch screen, a touch screen with inputMode NONE, and no stage at
// all. The touchBegin passed to the first two yields no touch event.
TEST_F(DeviceStage, AStageWithoutATouchScreenHearsNoTouches) {
    EXPECT_FALSE(Multitouch::supportsTouchEvents()) << "a stage starts without one, as the desktop";
    Headless::touchBegin(0, 5, 5);
    Headless::step();
    EXPECT_TRUE(heard.empty());
    Headless::touchScreen(true);
    EXPECT_TRUE(Multitouch::supportsTouchEvents());
    Multitouch::inputMode = MultitouchInputMode::NONE;
    Headless::touchBegin(0, 5, 5);
    Headless::step();
    EXPECT_TRUE(heard.empty()) << "touches are to reach the stage as the mouse only";
    Headless::shutdown();
    EXPECT_FALSE(Multitouch::supportsTouchEvents()) << "no stage, no touches";
}

// The move of a finger that never began and the second lift of finger 0 are both dropped. The
// other calls arrive in the order made, with the ids and coordinates as given.
TEST_F(DeviceStage, FingersOfTheStageOnly) {
    Headless::touchScreen(true);
    Headless::touchMove(4, 1, 1); // never began
    Headless::touchBegin(0, 10, 20);
    Headless::touchBegin(1, 30, 40);
    Headless::touchMove(0, 12.5, 22);
    Headless::touchEnd(0, 13, 23);
    Headless::touchEnd(0, 14, 24); // already lifted
    Headless::step();
    EXPECT_EQ(heard, (std::vector<std::string>{"touchBegin 0 10,20", "touchBegin 1 30,40",
                                               "touchMove 0 12.5,22", "touchEnd 0 13,23"}));
}

// Finger 2 already ended, so losing focus lifts only finger 5. It is lifted at its last heard
// position 31,41. The move sent after the loss is not heard.
TEST_F(DeviceStage, AFocusLossLiftsTheFingersStillDown) {
    Headless::touchScreen(true);
    Headless::touchBegin(2, 10, 20);
    Headless::touchBegin(5, 30, 40);
    Headless::touchMove(5, 31, 41);
    Headless::touchEnd(2, 10, 20);
    Headless::step();
    heard.clear();
    Headless::focus(false);
    Headless::touchMove(5, 50, 50); // its lift was already heard
    Headless::step();
    EXPECT_EQ(heard, (std::vector<std::string>{"touchEnd 5 31,41"}));
}

// The values given to joystickAdded seed device 1's axes, so its first move reports all three with
// axis 0 replaced. Device 0 was never added: an axis index of 2 gives it three axes, the others 0.
// Axis 300 is dropped without an event.
TEST_F(DeviceStage, ControllerEvents) {
    Headless::joystickAdded(1, {0, -1, 0.25});
    Headless::joystickAxis(1, 0, 0.5);
    Headless::joystickAxis(0, 2, -0.75); // a controller first heard through an axis
    Headless::joystickButtonDown(1, 7);
    Headless::joystickButtonUp(1, 7);
    Headless::joystickHat(1, 0, -1, 1);
    Headless::joystickBall(1, 2, 3, -4);
    Headless::joystickAxis(1, 300, 1); // no such axis
    Headless::step();
    EXPECT_EQ(heard, (std::vector<std::string>{"axisMove 1/0 0.5 -1 0.25", "axisMove 0/2 0 0 -0.75",
                                               "buttonDown 1/7", "buttonUp 1/7", "hatMove 1/0 -1,1",
                                               "ballMove 1/2 3,-4"}));
}

// Pulling out device 0 releases only what is still held: button 3 (9 was already up), hat 1 back
// to 0,0, and its axes to zero. The second removal adds nothing, and device 1's button is not
// released. Re-added through axis 0, it has a single axis.
TEST_F(DeviceStage, AControllerPulledOutLetsGoOfWhatItHeld) {
    Headless::joystickAdded(0, {0, 0});
    Headless::joystickButtonDown(0, 3);
    Headless::joystickButtonDown(0, 9);
    Headless::joystickButtonUp(0, 9);
    Headless::joystickHat(0, 1, 0, -1);
    Headless::joystickAxis(0, 1, 0.8);
    Headless::joystickButtonDown(1, 4); // another controller keeps its button
    Headless::step();
    heard.clear();
    Headless::joystickRemoved(0);
    Headless::joystickRemoved(0);
    Headless::step();
    EXPECT_EQ(heard, (std::vector<std::string>{"buttonUp 0/3", "hatMove 0/1 0,0", "axisMove 0/1 0 0"}));
    heard.clear();
    Headless::joystickAxis(0, 0, 0.5);
    Headless::step();
    EXPECT_EQ(heard, (std::vector<std::string>{"axisMove 0/0 0.5"})) << "plugged in again, it starts afresh";
}

} // namespace
