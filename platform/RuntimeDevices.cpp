// The runtime's touch points and game controllers: fingers and controller changes turned into stage
// events, with what each finger and controller holds kept so that none is left down when the window
// loses focus or a controller is unplugged.
#include "platform/JoystickEvent.h"
#include "platform/Lib.h"
#include "platform/Multitouch.h"
#include "platform/Runtime.h"
#include "platform/TouchEvent.h"

namespace platform {

namespace {

// Axis indexes come from a byte on the system's side; a larger one is no axis.
constexpr int kMaxAxes = 256;

} // namespace

void Runtime::dispatchTouch(const char* type, int id, const Point& at) {
    dispatchOnStage<TouchEvent>(type, [&](TouchEvent& event) {
        event.touchPointID = id;
        event.stageX = at.x;
        event.stageY = at.y;
    });
}

void Runtime::deliverTouch(const InputEvent& input) {
    // Without a touch screen, or while touches are to arrive as the mouse only, the stage hears no touch
    // points at all.
    if (!_touchScreen || Multitouch::inputMode != MultitouchInputMode::TOUCH_POINT) return;
    Point at(input.x, input.y);
    switch (input.kind) {
    case InputEvent::TOUCH_BEGIN:
        _touchPoints[input.id] = at;
        dispatchTouch(TouchEvent::TOUCH_BEGIN, input.id, at);
        break;
    case InputEvent::TOUCH_MOVE: {
        // A finger the stage never heard begin (or already let go of, on a focus loss) stays unheard.
        auto finger = _touchPoints.find(input.id);
        if (finger == _touchPoints.end()) return;
        finger->second = at;
        dispatchTouch(TouchEvent::TOUCH_MOVE, input.id, at);
        break;
    }
    case InputEvent::TOUCH_END:
        if (_touchPoints.erase(input.id) == 0) return;
        dispatchTouch(TouchEvent::TOUCH_END, input.id, at);
        break;
    default:
        break;
    }
}

void Runtime::dispatchJoystick(const char* type, int device, int id, const Point& xy) {
    dispatchOnStage<JoystickEvent>(type, [&](JoystickEvent& event) {
        event.device = device;
        event.id = id;
        event.x = xy.x;
        event.y = xy.y;
    });
}

void Runtime::dispatchAxes(int device, int id) {
    dispatchOnStage<JoystickEvent>(JoystickEvent::AXIS_MOVE, [&](JoystickEvent& event) {
        event.device = device;
        event.id = id;
        event.axis = _controllers[device].axes;
    });
}

void Runtime::deliverJoystick(const InputEvent& input) {
    const int device = input.device;
    Point xy(input.x, input.y);
    switch (input.kind) {
    case InputEvent::JOYSTICK_ADDED:
        // The axes' resting values, so that the first movement reports the others as they are.
        if (static_cast<int>(input.axes.size()) <= kMaxAxes) _controllers[device].axes = input.axes;
        break;
    case InputEvent::JOYSTICK_REMOVED:
        unplug(device);
        break;
    case InputEvent::JOYSTICK_AXIS: {
        if (input.id < 0 || input.id >= kMaxAxes) return;
        std::vector<double>& axes = _controllers[device].axes;
        if (input.id >= static_cast<int>(axes.size())) axes.resize(input.id + 1, 0.0);
        axes[input.id] = input.value;
        dispatchAxes(device, input.id);
        break;
    }
    case InputEvent::JOYSTICK_BALL:
        dispatchJoystick(JoystickEvent::BALL_MOVE, device, input.id, xy);
        break;
    case InputEvent::JOYSTICK_HAT:
        if (xy.x == 0 && xy.y == 0)
            _controllers[device].hats.erase(input.id);
        else
            _controllers[device].hats[input.id] = xy;
        dispatchJoystick(JoystickEvent::HAT_MOVE, device, input.id, xy);
        break;
    case InputEvent::JOYSTICK_BUTTON_DOWN:
        _controllers[device].heldButtons.insert(input.id);
        dispatchJoystick(JoystickEvent::BUTTON_DOWN, device, input.id, xy);
        break;
    case InputEvent::JOYSTICK_BUTTON_UP:
        _controllers[device].heldButtons.erase(input.id);
        dispatchJoystick(JoystickEvent::BUTTON_UP, device, input.id, xy);
        break;
    default:
        break;
    }
}

void Runtime::unplug(int device) {
    auto found = _controllers.find(device);
    if (found == _controllers.end()) return;
    // A controller pulled out with a button down, a stick off centre or a hat pushed sends nothing more;
    // the stage hears it let go, as the player would have, so that nothing reading it stays pressed.
    Controller& controller = found->second;
    std::set<int> held = std::move(controller.heldButtons);
    controller.heldButtons.clear();
    for (int button : held)
        dispatchJoystick(JoystickEvent::BUTTON_UP, device, button, Point());
    std::map<int, Point> hats = std::move(controller.hats);
    controller.hats.clear();
    for (const auto& hat : hats)
        dispatchJoystick(JoystickEvent::HAT_MOVE, device, hat.first, Point());
    for (int axis = 0; axis < static_cast<int>(_controllers[device].axes.size()); ++axis) {
        double& value = _controllers[device].axes[axis];
        if (value == 0) continue;
        value = 0;
        dispatchAxes(device, axis);
    }
    _controllers.erase(device);
}

} // namespace platform
