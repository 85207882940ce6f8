// Joystick events of the stage: a game controller's axes, balls, buttons and hats. The window makes them
// from the system's joystick events; the headless stage has them injected. Devices are numbered from 0,
// a controller keeping its number while it stays plugged in.
#pragma once

#include "platform/Event.h"

#include <vector>

namespace platform {

/// One change on a game controller.
class JoystickEvent : public Event {
public:
    static constexpr const char* AXIS_MOVE = "axisMove";
    static constexpr const char* BALL_MOVE = "ballMove";
    static constexpr const char* BUTTON_DOWN = "buttonDown";
    static constexpr const char* BUTTON_UP = "buttonUp";
    static constexpr const char* HAT_MOVE = "hatMove";

    explicit JoystickEvent(std::string type, bool bubbles = false, bool cancelable = false)
        : Event(std::move(type), bubbles, cancelable) {}

    /// The controller's number.
    int device = 0;
    /// The index of the button, ball, hat or axis that changed.
    int id = 0;
    /// A hat's horizontal position (-1 left, 0, 1 right) or a ball's horizontal movement.
    double x = 0;
    /// A hat's vertical position (-1 up, 0, 1 down) or a ball's vertical movement.
    double y = 0;
    /// Every axis of the controller, -1 to 1, after the change ("axisMove" only).
    std::vector<double> axis;
};

} // namespace platform
