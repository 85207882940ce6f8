// One game controller, as Input keeps it from the first event of its device: the state of every button
// that has sent an event, the axes, a hat and a ball, and a timer that counts the device as connected for
// 3 seconds after its last event. Buttons step through pressed → held and released → up once per update,
// so they are read like keys. PS3_GAMEPAD, XBOX_GAMEPAD and OUYA_GAMEPAD name the buttons and axes of
// three common controllers.
#pragma once

#include "platform/Geom.h"

#include <map>
#include <optional>
#include <vector>

namespace quarrow {

/// Where a button is in its cycle; compared by these values.
enum class JoyButtonState {
    BUTTON_ON = 0,       ///< held
    BUTTON_OFF = 1,      ///< up
    BUTTON_PRESSED = 2,  ///< went down since the last update
    BUTTON_RELEASED = 3, ///< went up since the last update
};

class Joystick {
public:
    /// Axis, hat and ball values whose magnitude is below this read as 0.
    static constexpr double deadZone = 0.15;

    virtual ~Joystick() = default;

    /// The per-step advance: counts the step off the connection timer, moves pressed buttons to held and
    /// released ones to up.
    virtual void update();
    /// The button went down since the last update; without a button, some button did.
    virtual bool pressed(std::optional<int> button = std::nullopt) const;
    /// The button went up since the last update; without a button, some button did.
    virtual bool released(std::optional<int> button = std::nullopt) const;
    /// The button is down (held or just pressed); without a button, some button is.
    virtual bool check(std::optional<int> button = std::nullopt) const;
    /// The value of axis a past the dead zone; 0 for an index outside the axes.
    virtual double getAxis(int a) const;
    /// True for 3 seconds of step time after the device's last event.
    virtual bool get_connected() const;
    /// Connects (the timer restarts at 3 seconds) or disconnects the record; returns v.
    virtual bool set_connected(bool v);

    /// v, or 0 when its magnitude is below deadZone.
    static double applyDeadZone(double v);

    /// State of every button that has sent an event.
    std::map<int, JoyButtonState> buttons;
    /// The axis values of the last "axisMove" event, unfiltered.
    std::vector<double> axis;
    /// Hat position, past the dead zone.
    platform::Point hat;
    /// Ball movement of the last "ballMove" event, past the dead zone.
    platform::Point ball;

private:
    static constexpr double kConnectedSeconds = 3;

    double _timeout = 0; // seconds left as connected; falls below 0 while the device is silent
};

/// Button ids and axis indexes of a PS3-style controller.
class PS3_GAMEPAD {
public:
    PS3_GAMEPAD() = delete;
    static constexpr int TRIANGLE_BUTTON = 12;
    static constexpr int CIRCLE_BUTTON = 13;
    static constexpr int X_BUTTON = 14;
    static constexpr int SQUARE_BUTTON = 15;
    static constexpr int L1_BUTTON = 10;
    static constexpr int R1_BUTTON = 11;
    static constexpr int L2_BUTTON = 8;
    static constexpr int R2_BUTTON = 9;
    static constexpr int SELECT_BUTTON = 0;
    static constexpr int START_BUTTON = 3;
    static constexpr int PS_BUTTON = 16;
    static constexpr int LEFT_ANALOGUE_BUTTON = 1;
    static constexpr int RIGHT_ANALOGUE_BUTTON = 2;
    static constexpr int DPAD_UP = 4;
    static constexpr int DPAD_DOWN = 6;
    static constexpr int DPAD_LEFT = 7;
    static constexpr int DPAD_RIGHT = 5;
    static constexpr int LEFT_ANALOGUE_X = 0;
    static constexpr int LEFT_ANALOGUE_Y = 1;
    static constexpr int TRIANGLE_BUTTON_PRESSURE = 16;
    static constexpr int CIRCLE_BUTTON_PRESSURE = 17;
    static constexpr int X_BUTTON_PRESSURE = 18;
    static constexpr int SQUARE_BUTTON_PRESSURE = 19;
};

/// Button ids and axis indexes of an XBOX-style controller.
class XBOX_GAMEPAD {
public:
    XBOX_GAMEPAD() = delete;
    static constexpr int A_BUTTON = 10;
    static constexpr int B_BUTTON = 11;
    static constexpr int X_BUTTON = 12;
    static constexpr int Y_BUTTON = 13;
    static constexpr int LB_BUTTON = 8;
    static constexpr int RB_BUTTON = 9;
    static constexpr int BACK_BUTTON = 5;
    static constexpr int START_BUTTON = 4;
    static constexpr int LEFT_ANALOGUE_BUTTON = 6;
    static constexpr int RIGHT_ANALOGUE_BUTTON = 7;
    static constexpr int XBOX_BUTTON = 14;
    static constexpr int DPAD_UP = 0;
    static constexpr int DPAD_DOWN = 1;
    static constexpr int DPAD_LEFT = 2;
    static constexpr int DPAD_RIGHT = 3;
    static constexpr int LEFT_ANALOGUE_X = 0;
    static constexpr int LEFT_ANALOGUE_Y = 1;
    static constexpr int RIGHT_ANALOGUE_X = 2;
    static constexpr int RIGHT_ANALOGUE_Y = 3;
    static constexpr int LEFT_TRIGGER = 4;
    static constexpr int RIGHT_TRIGGER = 5;
};

/// Button ids and axis indexes of an OUYA-style controller; BACK_BUTTON and START_BUTTON share one id.
class OUYA_GAMEPAD {
public:
    OUYA_GAMEPAD() = delete;
    static constexpr int O_BUTTON = 0;
    static constexpr int U_BUTTON = 1;
    static constexpr int Y_BUTTON = 2;
    static constexpr int A_BUTTON = 3;
    static constexpr int LB_BUTTON = 4;
    static constexpr int RB_BUTTON = 5;
    static constexpr int BACK_BUTTON = 20;
    static constexpr int START_BUTTON = 20;
    static constexpr int LEFT_ANALOGUE_BUTTON = 6;
    static constexpr int RIGHT_ANALOGUE_BUTTON = 7;
    static constexpr int LEFT_TRIGGER_BUTTON = 12;
    static constexpr int RIGHT_TRIGGER_BUTTON = 13;
    static constexpr int DPAD_UP = 8;
    static constexpr int DPAD_DOWN = 9;
    static constexpr int DPAD_LEFT = 10;
    static constexpr int DPAD_RIGHT = 11;
    static constexpr int HOME_BUTTON = 16777234;
    static constexpr int LEFT_ANALOGUE_X = 0;
    static constexpr int LEFT_ANALOGUE_Y = 1;
    static constexpr int RIGHT_ANALOGUE_X = 5;
    static constexpr int RIGHT_ANALOGUE_Y = 4;
    static constexpr int LEFT_TRIGGER = 2;
    static constexpr int RIGHT_TRIGGER = 3;
};

} // namespace quarrow
