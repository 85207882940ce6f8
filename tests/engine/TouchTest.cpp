// Touch points: a record per finger from its begin until the step after its lift, its position in screen
// and scene coordinates, its time, and the order in which the fingers came down; through the stage's
// touch events and through the engine's frame.
#include "EngineReading.h"
#include "TouchScript.h"

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "platform/TouchEvent.h"

#include <sstream>
#include <string>
#include <vector>

using namespace quarrow;
using namespace enginetest;

namespace {

/// The live touches, oldest first: "id@x,y<startX,startY" and p (pressed) and r (released).
std::string touches() {
    std::ostringstream out;
    for (int id : Input::get_touchOrder()) {
        auto found = Input::get_touches().find(id);
        if (found == Input::get_touches().end()) {
            out << id << "? ";
            continue;
        }
        const Touch& t = *found->second;
        out << t.id << "@" << t.x << "," << t.y << "<" << t.startX << "," << t.startY << " "
            << (t.get_pressed() ? "p" : "-") << (t.released ? "r" : "-") << " ";
    }
    std::string s = out.str();
    if (!s.empty()) s.pop_back();
    return s;
}

class TouchTest : public TouchScript {};

TEST_F(TouchTest, TouchesFromBeginToTheStepAfterTheirLift) {
    struct Case {
        const char* script;
        const char* touches;
    };
    const Case cases[] = {
        {"", ""},
        {"B1@10,20", "1@10,20<10,20 p-"},
        {"B1@10,20 S", "1@10,20<10,20 --"},
        {"B1@10,20 M1@30,40", "1@30,40<10,20 p-"},
        {"B1@10,20 S M1@30,40 S M1@31,41", "1@31,41<10,20 --"},
        {"B1@10,20 S M1@30,40 S E1@50,60", "1@30,40<10,20 -r"}, // the lift does not move it
        {"B1@10,20 E1@10,20", "1@10,20<10,20 pr"},              // down and up between two frames
        {"B1@10,20 E1@10,20 S", ""},
        {"B1@10,20 S E1@10,20 S", ""},
        {"B1@10,20 E1@10,20 S0", "1@10,20<10,20 pr"}, // lifted, but no time has passed yet
        {"B1@10,20 E1@10,20 S0 S", ""},
        {"B1@1,1 B2@2,2", "1@1,1<1,1 p- 2@2,2<2,2 p-"},
        {"B2@2,2 S B1@1,1", "2@2,2<2,2 -- 1@1,1<1,1 p-"}, // in the order they came down, not by id
        {"B1@1,1 S B2@2,2 S E1@1,1 S", "2@2,2<2,2 --"},   // the younger becomes the first
        {"B1@1,1 S B2@2,2 S E2@2,2 S", "1@1,1<1,1 --"},
        // A finger that begins again under an id still present replaces its touch and is the newest;
        // its id stands once in the order.
        {"B1@1,1 B2@2,2 S B1@5,5", "2@2,2<2,2 -- 1@5,5<5,5 p-"},
        {"B1@1,1 B2@2,2 S B1@5,5 E1@5,5 S", "2@2,2<2,2 --"},
    };
    for (const Case& c : cases) {
        TearDown();
        test::resetEverything();
        SetUp();
        run(c.script);
        EXPECT_EQ(touches(), c.touches) << c.script;
        EXPECT_EQ(Input::get_touches().size(), Input::get_touchOrder().size()) << c.script;
    }
}

TEST_F(TouchTest, TimeIsTheStepTimeSinceTheBegin) {
    run("B1@10,20 S0.25 S0 S0.5");
    const Touch& touch = *Input::get_touches().at(1);
    EXPECT_DOUBLE_EQ(touch.time, 0.75);
    EXPECT_FALSE(touch.get_pressed());
}

TEST_F(TouchTest, MovesAndLiftsOfUnknownTouchesAreIgnored) {
    run("B1@10,20 S");
    for (const char* type : {platform::TouchEvent::TOUCH_MOVE, platform::TouchEvent::TOUCH_END}) {
        platform::TouchEvent event(type);
        event.touchPointID = 7;
        event.stageX = event.stageY = 99;
        QRW::stage->dispatchEvent(event);
    }
    EXPECT_EQ(touches(), "1@10,20<10,20 --");
}

TEST_F(TouchTest, SceneCoordinatesFollowTheCamera) {
    run("B1@10,20");
    const Touch& touch = *Input::get_touches().at(1);
    EXPECT_EQ(touch.get_sceneX(), 10);
    QRW::camera->x = 100;
    QRW::camera->y = -5;
    EXPECT_EQ(touch.get_sceneX(), 110);
    EXPECT_EQ(touch.get_sceneY(), 15);
    EXPECT_EQ(touch.x, 10) << "the screen position stays";
}

TEST_F(TouchTest, TouchPointsVisitsEveryTouch) {
    run("B4@4,0 B2@2,0 S B9@9,0");
    std::vector<int> seen;
    Input::touchPoints([&](Touch& t) { seen.push_back(t.id); });
    EXPECT_EQ(seen, (std::vector<int>{2, 4, 9}));
}

TEST_F(TouchTest, AFocusLossLiftsTheFingers) {
    run("B1@10,20 B2@30,40 S");
    platform::Headless::focus(false);
    deliver();
    EXPECT_EQ(touches(), "1@10,20<10,20 -r 2@30,40<30,40 -r");
    step(stepSeconds);
    EXPECT_EQ(touches(), "") << "no finger stays down for ever";
}

TEST_F(TouchTest, WithoutATouchScreenNoTouchIsKept) {
    Input::reset();
    platform::Headless::start(320, 568, nullptr); // the desktop: no touch screen
    QRW::stage = platform::Lib::stage();
    Input::enable();
    EXPECT_FALSE(Input::multiTouchSupported);
    platform::TouchEvent event(platform::TouchEvent::TOUCH_BEGIN);
    QRW::stage->dispatchEvent(event);
    EXPECT_TRUE(Input::get_touches().empty()) << "no touch listener is registered";
    // Nor does the step look at touches.
    Input::get_touches()[3] = std::make_shared<Touch>(0, 0, 3);
    Input::get_touches()[3]->released = true;
    step(0.5);
    ASSERT_EQ(Input::get_touches().count(3), 1u);
    EXPECT_EQ(Input::get_touches()[3]->time, 0);
}

// The whole path: fingers on the window between frames, read by the scene during the engine's frames.
class TouchInTheEngine : public EngineReading {
protected:
    void SetUp() override {
        EngineReading::SetUp();
        Input::reset();
        platform::Headless::start(320, 568, nullptr);
        platform::Headless::touchScreen(true);
        startReading(touches);
    }
};

TEST_F(TouchInTheEngine, ATouchInScreenCoordinatesFrameByFrame) {
    ASSERT_TRUE(Input::multiTouchSupported);
    // The window shows the 1242 × 2208 game in 320 × 568 pixels; the screen's offset is not taken off.
    QRW::screen->set_x(30);
    platform::Headless::touchBegin(0, 100, 50);
    platform::Headless::step();
    const Touch& touch = *Input::get_touches().at(0);
    EXPECT_DOUBLE_EQ(touch.x, 100 / (320.0 / 1242));
    EXPECT_DOUBLE_EQ(touch.y, 50 / (568.0 / 2208));
    platform::Headless::step();
    platform::Headless::touchEnd(0, 100, 50);
    platform::Headless::step(2);
    ASSERT_EQ(scene->seen.size(), 4u);
    EXPECT_EQ(scene->seen[0].substr(scene->seen[0].size() - 2), "p-");
    EXPECT_EQ(scene->seen[1].substr(scene->seen[1].size() - 2), "--");
    EXPECT_EQ(scene->seen[2].substr(scene->seen[2].size() - 2), "-r") << "the lift is seen for one step";
    EXPECT_EQ(scene->seen[3], "");
}

} // namespace
