/*
 * Keeps one controller's button cycle, axis filtering and connection timer. update() ages pressed
 * and released buttons once per step and counts QRW::elapsed off the timer. pressed, released and
 * check read the button map through two local helpers, each matching it against a set of states.
 */
#include "engine/utils/Joystick.h"

#include "engine/QRW.h"

#include <algorithm>
#include <cmath>

namespace quarrow {

namespace {

// True when at least one recorded button is in one of the states; an empty map gives false, so a
// controller that has sent no button event reports nothing.
bool anyIn(const std::map<int, JoyButtonState>& buttons, std::initializer_list<JoyButtonState> states) {
    return std::any_of(buttons.begin(), buttons.end(), [&](const auto& entry) {
        return std::find(states.begin(), states.end(), entry.second) != states.end();
    });
}

// Looks at a single button; an id that no event has sent is absent from the map and reads as false
// in every query.
bool buttonIn(const std::map<int, JoyButtonState>& buttons, int button,
              std::initializer_list<JoyButtonState> states) {
    auto found = buttons.find(button);
    return found != buttons.end() && std::find(states.begin(), states.end(), found->second) != states.end();
}

} // namespace

// Strict less-than: 0.1 and -0.1 give 0, while 0.15 itself and -0.2 pass unchanged.
double Joystick::applyDeadZone(double v) {
    return std::abs(v) < deadZone ? 0 : v;
}

// A button that went down reads as pressed for one step only, then as held; with the timer at 3
// and steps of 1/60 s, a silent device stays connected for about 180 steps.
void Joystick::update() {
    _timeout -= QRW::elapsed;
    for (auto& entry : buttons) {
        if (entry.second == JoyButtonState::BUTTON_PRESSED)
            entry.second = JoyButtonState::BUTTON_ON;
        else if (entry.second == JoyButtonState::BUTTON_RELEASED)
            entry.second = JoyButtonState::BUTTON_OFF;
    }
}

bool Joystick::pressed(std::optional<int> button) const {
    if (!button) return anyIn(buttons, {JoyButtonState::BUTTON_PRESSED});
    return buttonIn(buttons, *button, {JoyButtonState::BUTTON_PRESSED});
}

bool Joystick::released(std::optional<int> button) const {
    if (!button) return anyIn(buttons, {JoyButtonState::BUTTON_RELEASED});
    return buttonIn(buttons, *button, {JoyButtonState::BUTTON_RELEASED});
}

// A button pressed this step counts as down too, so check is true from the step it goes down until
// the step it goes up.
bool Joystick::check(std::optional<int> button) const {
    if (!button) return anyIn(buttons, {JoyButtonState::BUTTON_ON, JoyButtonState::BUTTON_PRESSED});
    return buttonIn(buttons, *button, {JoyButtonState::BUTTON_ON, JoyButtonState::BUTTON_PRESSED});
}

double Joystick::getAxis(int a) const {
    // Guards the vector index: axis 4 on a record with three axes gives 0.
    if (a < 0 || a >= static_cast<int>(axis.size())) return 0;
    return applyDeadZone(axis[a]);
}

bool Joystick::get_connected() const {
    return _timeout > 0;
}

bool Joystick::set_connected(bool v) {
    _timeout = v ? kConnectedSeconds : 0;
    return v;
}

} // namespace quarrow
