// Game controllers: a record per device with buttons read as held, pressed and released, axes, hat and
// ball past the dead zone, and a connection that lasts 3 seconds of step time after the last event;
// through the stage's joystick events as the platform delivers them.
#include "EngineTestSupport.h"

#include "engine/utils/Input.h"
#include "engine/utils/Joystick.h"
#include "platform/Headless.h"
#include "platform/JoystickEvent.h"

#include <optional>
#include <sstream>
#include <string>

using namespace quarrow;
using namespace enginetest;

namespace {

/// Input enabled on a fresh headless stage; controller input is injected and delivered step by step.
class JoystickTest : public CleanEngineState {
protected:
    // Resets engine state first, then starts the headless platform with a 320 × 568 window;
    // QRW::stage is read from the platform only after that start, and input is enabled last, with
    // the stage already assigned.
    void SetUp() override {
        CleanEngineState::SetUp();
        platform::Headless::start(320, 568, nullptr);
        QRW::stage = platform::Lib::stage();
        Input::enable();
    }

    /// Delivers the injected input, then runs the per-step update with QRW::elapsed at seconds.
    static void step(double seconds = 1.0 / 60) {
        // Delivery comes before Input::update so the update sees this step's events; the cases
        // below show that this update turns a just-pressed button into a merely held one and
        // clears released flags.
        platform::Headless::step();
        QRW::elapsed = seconds;
        Input::update();
    }

    /// Runs a script of "D<button>" (down), "U<button>" (up) on device 0 and "S" (a step), then delivers
    /// what is still pending.
    static void run(const std::string& script) {
        std::istringstream in(script);
        std::string token;
        // Tokens are split on whitespace, so an empty script reaches only the final delivery; a
        // token is judged by its first letter, and the rest of a D or U token is parsed as the
        // button number.
        while (in >> token) {
            if (token == "S")
                step();
            else if (token[0] == 'D')
                platform::Headless::joystickButtonDown(0, std::stoi(token.substr(1)));
            else if (token[0] == 'U')
                platform::Headless::joystickButtonUp(0, std::stoi(token.substr(1)));
            else
                ADD_FAILURE() << "bad token " << token;
        }
        // Delivery without Input::update: events after the last S still read as pressed or
        // released when a case is checked, which is why "D3" reads pressed but "D3 S" does not.
        platform::Headless::step();
    }
};

// Each case gives the expected check (held), pressed and released answers. Traced: "D3 S D4 U4"
// asking any button is held through 3, not pressed because the up of 4 overwrites its down, and
// released through 4; "U3" alone reads released with no earlier down.
TEST_F(JoystickTest, ButtonsAreHeldPressedAndReleasedLikeKeys) {
    struct Case {
        const char* script;
        std::optional<int> button; // none: any button
        bool check, pressed, released;
    };
    const Case cases[] = {
        {"", 3, false, false, false},
        {"D3", 3, true, true, false},
        {"D3 S", 3, true, false, false},
        {"D3 S S", 3, true, false, false},
        {"D3 U3", 3, false, false, true}, // the up overwrites the down of the same step
        {"D3 U3 S", 3, false, false, false},
        {"D3 S U3", 3, false, false, true},
        {"D3 S U3 S", 3, false, false, false},
        {"D3 S U3 S D3", 3, true, true, false},
        {"U3", 3, false, false, true},
        {"D4", 3, false, false, false},
        // Any button.
        {"", std::nullopt, false, false, false},
        {"D3", std::nullopt, true, true, false},
        {"D3 S", std::nullopt, true, false, false},
        {"D3 S D4 U4", std::nullopt, true, false, true},
        {"D3 U3 D4", std::nullopt, true, true, true},
        {"D3 S U3 S", std::nullopt, false, false, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a fully reset engine and a new headless stage, so button states
        // from the previous case cannot carry into this one.
        TearDown();
        test::resetEverything();
        SetUp();
        run(c.script);
        auto pad = Input::joystick(0);
        std::string what = std::string("\"") + c.script + "\" asking " +
                           (c.button ? std::to_string(*c.button) : std::string("any"));
        EXPECT_EQ(pad->check(c.button), c.check) << what;
        EXPECT_EQ(pad->pressed(c.button), c.pressed) << what;
        EXPECT_EQ(pad->released(c.button), c.released) << what;
    }
}

// After D1 D2 U2 and one step, button 1 has moved on from pressed to BUTTON_ON and button 2 sits
// at BUTTON_OFF; buttons is keyed by button number and gains an entry only for a button that sent
// an event.
TEST_F(JoystickTest, ButtonStatesAfterEachStep) {
    run("D1 D2 U2 S");
    auto pad = Input::joystick(0);
    EXPECT_EQ(pad->buttons.at(1), JoyButtonState::BUTTON_ON);
    EXPECT_EQ(pad->buttons.at(2), JoyButtonState::BUTTON_OFF);
    EXPECT_EQ(pad->buttons.count(3), 0u) << "a button that never sent an event is absent";
}

// Through getAxis, a value whose magnitude is below 0.15 reads 0 while exactly 0.15 passes, so
// -0.15 comes back unchanged and 0.149 reads 0.
TEST_F(JoystickTest, AxesHatAndBallPastTheDeadZone) {
    platform::Headless::joystickAxis(0, 0, 0.1);
    platform::Headless::joystickAxis(0, 1, -0.15);
    platform::Headless::joystickAxis(0, 2, 0.149);
    platform::Headless::joystickAxis(0, 3, -1);
    platform::Headless::joystickHat(0, 0, 1, -1);
    platform::Headless::step();
    auto pad = Input::joystick(0);
    // Index 4 is one past the four axes sent, and -1 and 99 are outside them too; each reads 0
    // rather than failing.
    const std::pair<int, double> axes[] = {{0, 0}, {1, -0.15}, {2, 0}, {3, -1}, {4, 0}, {-1, 0}, {99, 0}};
    for (const auto& [index, value] : axes)
        EXPECT_EQ(pad->getAxis(index), value) << "axis " << index;
    EXPECT_EQ(pad->axis, (std::vector<double>{0.1, -0.15, 0.149, -1})) << "kept unfiltered";
    EXPECT_EQ(pad->hat, platform::Point(1, -1));

    // Events whose values the platform does not make itself.
    platform::JoystickEvent hat(platform::JoystickEvent::HAT_MOVE);
    // Hat and ball values pass the same dead zone: hat x 0.1 and ball x -0.149 become 0, while
    // -0.5 and 3 are kept.
    hat.x = 0.1;
    hat.y = -0.5;
    // dispatchEvent hands the event to the stage at once, so no step is needed before the
    // assertions; the event's device is left at its default, and the assertions show it lands on
    // device 0's record.
    QRW::stage->dispatchEvent(hat);
    platform::JoystickEvent ball(platform::JoystickEvent::BALL_MOVE);
    ball.x = -0.149;
    ball.y = 3;
    QRW::stage->dispatchEvent(ball);
    EXPECT_EQ(pad->hat, platform::Point(0, -0.5));
    EXPECT_EQ(pad->ball, platform::Point(0, 3));
}

// joystickAdded gives device 2 its starting axes, and the platform's axis event for index 1 then
// carries the full list with only that entry changed: {0.5, -1, 0.25} becomes {0.5, 0.75, 0.25}.
TEST_F(JoystickTest, AnAxisEventReplacesTheAxesWhole) {
    platform::Headless::joystickAdded(2, {0.5, -1, 0.25});
    platform::Headless::joystickAxis(2, 1, 0.75);
    platform::Headless::step();
    EXPECT_EQ(Input::joystick(2)->axis, (std::vector<double>{0.5, 0.75, 0.25}));
    platform::JoystickEvent event(platform::JoystickEvent::AXIS_MOVE);
    event.device = 2;
    // A one-entry list replaces the whole vector, so afterwards index 2 is out of range and
    // getAxis reads 0.
    event.axis = {1};
    QRW::stage->dispatchEvent(event);
    EXPECT_EQ(Input::joystick(2)->axis, (std::vector<double>{1}));
    EXPECT_EQ(Input::joystick(2)->getAxis(2), 0);
}

TEST_F(JoystickTest, ADeviceCountsAsConnectedForThreeSecondsAfterItsLastEvent) {
    EXPECT_EQ(Input::get_joysticks(), 0);
    // Input::joystick makes a record on first request and returns the same one afterwards, without
    // connecting it; get_joysticks counts only connected records.
    auto made = Input::joystick(5);
    EXPECT_FALSE(made->get_connected()) << "a record asked for is not connected";
    EXPECT_EQ(Input::joystick(5), made) << "and is kept";

    platform::Headless::joystickButtonDown(0, 1);
    platform::Headless::joystickAxis(1, 0, 0.5);
    // The step that delivers an event spends its own elapsed time too: six steps of 0.5 s,
    // counting this one, use up device 0's 3 s.
    step(0.5);
    EXPECT_EQ(Input::get_joysticks(), 2);
    for (int i = 0; i < 3; ++i)
        step(0.5);
    // Device 1's new event restarts its 3 s, so two steps later it still has 2 s left while device
    // 0 runs out.
    platform::Headless::joystickHat(1, 0, 0, 1); // device 1 speaks again after 2 s
    step(0.5);
    EXPECT_EQ(Input::get_joysticks(), 2) << "device 0: 0.5 s left";
    step(0.5);
    EXPECT_EQ(Input::get_joysticks(), 1) << "device 0 has been silent for 3 s";
    EXPECT_FALSE(Input::joystick(0)->get_connected());
    EXPECT_TRUE(Input::joystick(0)->check(1)) << "its buttons keep their last state";
    EXPECT_EQ(Input::joystick(1)->getAxis(0), 0.5);

    // set_connected returns the value it stores; turning device 1 off leaves no connected record,
    // and turning it on counts it again without any event.
    EXPECT_FALSE(Input::joystick(1)->set_connected(false));
    EXPECT_EQ(Input::get_joysticks(), 0);
    EXPECT_TRUE(Input::joystick(1)->set_connected(true));
    EXPECT_EQ(Input::get_joysticks(), 1);
}

TEST_F(JoystickTest, APulledOutControllerLeavesNothingDown) {
    platform::Headless::joystickButtonDown(0, 2);
    platform::Headless::joystickAxis(0, 0, 0.9);
    platform::Headless::joystickHat(0, 0, -1, 0);
    step();
    // The removal is delivered without an update, so held button 2 reads released; after the next
    // step nothing is held and axis and hat read 0.
    platform::Headless::joystickRemoved(0);
    platform::Headless::step();
    auto pad = Input::joystick(0);
    EXPECT_TRUE(pad->released(2));
    step();
    EXPECT_FALSE(pad->check()) << "no button stays held";
    EXPECT_EQ(pad->getAxis(0), 0);
    EXPECT_EQ(pad->hat, platform::Point(0, 0));
}

// Pins every button and axis constant of the three layouts to its number, so a changed value fails
// here; buttons and axes are numbered separately, so a button and an axis of one layout may share
// a number.
TEST_F(JoystickTest, GamepadLayouts) {
    const std::pair<int, int> constants[] = {
        {PS3_GAMEPAD::TRIANGLE_BUTTON, 12},
        {PS3_GAMEPAD::CIRCLE_BUTTON, 13},
        {PS3_GAMEPAD::X_BUTTON, 14},
        {PS3_GAMEPAD::SQUARE_BUTTON, 15},
        {PS3_GAMEPAD::L1_BUTTON, 10},
        {PS3_GAMEPAD::R1_BUTTON, 11},
        {PS3_GAMEPAD::L2_BUTTON, 8},
        {PS3_GAMEPAD::R2_BUTTON, 9},
        {PS3_GAMEPAD::SELECT_BUTTON, 0},
        {PS3_GAMEPAD::START_BUTTON, 3},
        {PS3_GAMEPAD::PS_BUTTON, 16},
        {PS3_GAMEPAD::LEFT_ANALOGUE_BUTTON, 1},
        {PS3_GAMEPAD::RIGHT_ANALOGUE_BUTTON, 2},
        {PS3_GAMEPAD::DPAD_UP, 4},
        {PS3_GAMEPAD::DPAD_DOWN, 6},
        {PS3_GAMEPAD::DPAD_LEFT, 7},
        {PS3_GAMEPAD::DPAD_RIGHT, 5},
        {PS3_GAMEPAD::LEFT_ANALOGUE_X, 0},
        {PS3_GAMEPAD::LEFT_ANALOGUE_Y, 1},
        {PS3_GAMEPAD::TRIANGLE_BUTTON_PRESSURE, 16},
        {PS3_GAMEPAD::CIRCLE_BUTTON_PRESSURE, 17},
        {PS3_GAMEPAD::X_BUTTON_PRESSURE, 18},
        {PS3_GAMEPAD::SQUARE_BUTTON_PRESSURE, 19},

        {XBOX_GAMEPAD::A_BUTTON, 10},
        {XBOX_GAMEPAD::B_BUTTON, 11},
        {XBOX_GAMEPAD::X_BUTTON, 12},
        {XBOX_GAMEPAD::Y_BUTTON, 13},
        {XBOX_GAMEPAD::LB_BUTTON, 8},
        {XBOX_GAMEPAD::RB_BUTTON, 9},
        {XBOX_GAMEPAD::BACK_BUTTON, 5},
        {XBOX_GAMEPAD::START_BUTTON, 4},
        {XBOX_GAMEPAD::LEFT_ANALOGUE_BUTTON, 6},
        {XBOX_GAMEPAD::RIGHT_ANALOGUE_BUTTON, 7},
        {XBOX_GAMEPAD::XBOX_BUTTON, 14},
        {XBOX_GAMEPAD::DPAD_UP, 0},
        {XBOX_GAMEPAD::DPAD_DOWN, 1},
        {XBOX_GAMEPAD::DPAD_LEFT, 2},
        {XBOX_GAMEPAD::DPAD_RIGHT, 3},
        {XBOX_GAMEPAD::LEFT_ANALOGUE_X, 0},
        {XBOX_GAMEPAD::LEFT_ANALOGUE_Y, 1},
        {XBOX_GAMEPAD::RIGHT_ANALOGUE_X, 2},
        {XBOX_GAMEPAD::RIGHT_ANALOGUE_Y, 3},
        {XBOX_GAMEPAD::LEFT_TRIGGER, 4},
        {XBOX_GAMEPAD::RIGHT_TRIGGER, 5},

        {OUYA_GAMEPAD::O_BUTTON, 0},
        {OUYA_GAMEPAD::U_BUTTON, 1},
        {OUYA_GAMEPAD::Y_BUTTON, 2},
        {OUYA_GAMEPAD::A_BUTTON, 3},
        {OUYA_GAMEPAD::LB_BUTTON, 4},
        {OUYA_GAMEPAD::RB_BUTTON, 5},
        {OUYA_GAMEPAD::BACK_BUTTON, 20},
        {OUYA_GAMEPAD::START_BUTTON, 20},
        {OUYA_GAMEPAD::LEFT_ANALOGUE_BUTTON, 6},
        {OUYA_GAMEPAD::RIGHT_ANALOGUE_BUTTON, 7},
        {OUYA_GAMEPAD::LEFT_TRIGGER_BUTTON, 12},
        {OUYA_GAMEPAD::RIGHT_TRIGGER_BUTTON, 13},
        {OUYA_GAMEPAD::DPAD_UP, 8},
        {OUYA_GAMEPAD::DPAD_DOWN, 9},
        {OUYA_GAMEPAD::DPAD_LEFT, 10},
        {OUYA_GAMEPAD::DPAD_RIGHT, 11},
        {OUYA_GAMEPAD::HOME_BUTTON, 16777234},
        {OUYA_GAMEPAD::LEFT_ANALOGUE_X, 0},
        {OUYA_GAMEPAD::LEFT_ANALOGUE_Y, 1},
        {OUYA_GAMEPAD::RIGHT_ANALOGUE_X, 5},
        {OUYA_GAMEPAD::RIGHT_ANALOGUE_Y, 4},
        {OUYA_GAMEPAD::LEFT_TRIGGER, 2},
        {OUYA_GAMEPAD::RIGHT_TRIGGER, 3},
    };
    // Indexing rather than a range loop lets the failure message name the entry.
    for (std::size_t i = 0; i < std::size(constants); ++i)
        EXPECT_EQ(constants[i].first, constants[i].second) << "entry " << i;
}

} // namespace
