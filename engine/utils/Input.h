// Input state: keyboard, mouse, touch points and game controllers, fed by the stage's events. Once the
// engine is on the stage it calls enable(), which registers the listeners; between two frames they record
// what happened, during the frame the game reads it, and after every update step the engine calls
// update(), which clears what lasts one step only and advances touches, controllers and gestures. Keys
// are read by code (Key) or through named controls, as held, pressed or released.
#pragma once

#include "engine/Either.h"
#include "engine/utils/Joystick.h"
#include "engine/utils/Touch.h"
#include "platform/Event.h"
#include "platform/JoystickEvent.h"
#include "platform/TouchEvent.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quarrow {

/// What the key queries take: a control name (Left, made by Input::define) or a key code (Right); a
/// negative code stands for any key.
class InputType {
public:
    using Value = Either<std::string, int>;

    /// A control name.
    InputType(const char* name) : _type(Value::Left(name ? std::string(name) : std::string())) {}
    /// A control name.
    InputType(std::string name) : _type(Value::Left(std::move(name))) {}
    /// A key code.
    InputType(int code) : _type(Value::Right(code)) {}

    /// Left(name).
    static InputType fromLeft(std::string name) { return InputType(std::move(name)); }
    /// Right(code).
    static InputType fromRight(int code) { return InputType(code); }
    /// The underlying two-case value.
    const Value& get_type() const { return _type; }

    /// True for a control name, false for a key code.
    bool isName() const { return _type.isLeft(); }
    /// The control name ("" for a key code).
    const std::string& name() const;
    /// The key code (0 for a control name).
    int code() const { return _type.isRight() ? _type.right() : 0; }

private:
    Value _type;
};

/// The engine's one source of keyboard, mouse, touch and controller state; static members only.
class Input {
public:
    Input() = delete;

    /// Letters, digits and spaces typed so far (at most 101 characters); backspace removes the last one.
    static inline std::string keyString;
    /// Code of the last key that went down (after correction); never cleared.
    static inline int lastKey = 0;
    /// Left button held.
    static inline bool mouseDown = false;
    /// Left button up; false until the first release.
    static inline bool mouseUp = false;
    /// Left button went down during this step.
    static inline bool mousePressed = false;
    /// Left button went up during this step.
    static inline bool mouseReleased = false;
    /// Right button held.
    static inline bool rightMouseDown = false;
    /// Right button up; false until its first release.
    static inline bool rightMouseUp = false;
    /// Right button went down during this step.
    static inline bool rightMousePressed = false;
    /// Right button went up during this step.
    static inline bool rightMouseReleased = false;
    /// Middle button held.
    static inline bool middleMouseDown = false;
    /// Middle button up; false until its first release.
    static inline bool middleMouseUp = false;
    /// Middle button went down during this step.
    static inline bool middleMousePressed = false;
    /// Middle button went up during this step.
    static inline bool middleMouseReleased = false;
    /// A wheel movement arrived and has not been read through get_mouseWheelDelta yet.
    static inline bool mouseWheel = false;
    /// The platform delivers touch events (set by enable); false on the desktop.
    static inline bool multiTouchSupported = false;

    /// Registers the listeners on the stage (QRW::stage) and fills the key-code correction table; does
    /// nothing without a stage or when already enabled.
    static void enable();
    /// The per-step reset: clears the pressed and released keys and button flags (held state stays), then
    /// advances every controller and, with touch support, every touch and the gestures, and drops the
    /// touches that lifted.
    static void update();

    /// True while the key (or, for a negative code, any key; for a name, a key of the control) is held.
    static bool check(const InputType& input);
    /// True when the key (any key; a key of the control) went down during this step.
    static bool pressed(const InputType& input);
    /// True when the key (any key; a key of the control) went up during this step.
    static bool released(const InputType& input);
    /// Names a control made of these key codes; defining a name again replaces its list.
    static void define(const std::string& name, std::vector<int> keys);
    /// The event's key code after the correction table; -1 means the event is to be ignored.
    static int keyCode(const platform::KeyboardEvent& event);

    /// Listener of "keyDown" (auto-repeats included).
    static void onKeyDown(const platform::KeyboardEvent& event);
    /// Listener of "keyUp".
    static void onKeyUp(const platform::KeyboardEvent& event);
    /// Listener of "mouseDown".
    static void onMouseDown(const platform::MouseEvent& event);
    /// Listener of "mouseUp".
    static void onMouseUp(const platform::MouseEvent& event);
    /// Listener of "mouseWheel".
    static void onMouseWheel(const platform::MouseEvent& event);
    /// Listener of "middleMouseDown".
    static void onMiddleMouseDown(const platform::MouseEvent& event);
    /// Listener of "middleMouseUp".
    static void onMiddleMouseUp(const platform::MouseEvent& event);
    /// Listener of "rightMouseDown".
    static void onRightMouseDown(const platform::MouseEvent& event);
    /// Listener of "rightMouseUp".
    static void onRightMouseUp(const platform::MouseEvent& event);
    /// Listener of "touchBegin": a new touch at the event's screen position, the newest in touchOrder.
    static void onTouchBegin(const platform::TouchEvent& event);
    /// Listener of "touchMove": the touch follows to the event's screen position.
    static void onTouchMove(const platform::TouchEvent& event);
    /// Listener of "touchEnd": the touch is marked released where it last was.
    static void onTouchEnd(const platform::TouchEvent& event);
    /// Listener of "axisMove": the controller's axes become the event's.
    static void onJoyAxisMove(const platform::JoystickEvent& event);
    /// Listener of "ballMove".
    static void onJoyBallMove(const platform::JoystickEvent& event);
    /// Listener of "buttonDown".
    static void onJoyButtonDown(const platform::JoystickEvent& event);
    /// Listener of "buttonUp".
    static void onJoyButtonUp(const platform::JoystickEvent& event);
    /// Listener of "hatMove".
    static void onJoyHatMove(const platform::JoystickEvent& event);

    /// Calls callback with each live touch, in the order of their ids.
    static void touchPoints(const std::function<void(Touch&)>& callback);
    /// The live touches by touch-point id (the container itself).
    static std::map<int, std::shared_ptr<Touch>>& get_touches();
    /// The ids of the live touches in the order they began, the oldest first (the container itself).
    static std::vector<int>& get_touchOrder();
    /// The record of controller id, made and kept when there is none yet.
    static std::shared_ptr<Joystick> joystick(int id);
    /// The number of controllers counted as connected.
    static int get_joysticks();

    /// The delta of the last wheel movement, once: reading it clears mouseWheel; 0 when none is unread.
    static int get_mouseWheelDelta();
    /// The mouse x in the screen's logical coordinates (QRW::screen), 0 without a screen.
    static int get_mouseX();
    /// The mouse y in the screen's logical coordinates, 0 without a screen.
    static int get_mouseY();
    /// The stage's mouse x minus the screen's offset, in window pixels, truncated toward zero.
    static int get_mouseFlashX();
    /// The stage's mouse y minus the screen's offset, in window pixels, truncated toward zero.
    static int get_mouseFlashY();

    /// Back to the start-up state: not enabled, nothing held, no controls, an empty correction table, no
    /// touches, controllers or gestures. The running program never calls it; tests do, as each starts a
    /// stage of its own.
    static void reset();

private:
    /// Length beyond which keyString loses its first character before the next is appended.
    static constexpr int kKeyStringMax = 100;

    static void addToKeyString(int code, bool shiftKey);

    static inline bool _enabled = false;
    static inline std::unordered_map<int, bool> _key; // true while held, false after it came up
    static inline int _keyNum = 0;                    // number of true entries of _key
    static inline std::vector<int> _press;            // codes down this step; -1 from _pressNum on
    static inline int _pressNum = 0;
    static inline std::vector<int> _release; // codes up this step; -1 from _releaseNum on
    static inline int _releaseNum = 0;
    static inline int _mouseWheelDelta = 0;
    static inline std::unordered_map<std::string, std::vector<int>> _control;
    // (charCode, keyCode) of the event → code; see enable().
    static inline std::map<std::pair<int, int>, int> _nativeCorrection;
    static inline std::map<int, std::shared_ptr<Touch>> _touches;
    static inline std::vector<int> _touchOrder; // oldest first
    static inline std::map<int, std::shared_ptr<Joystick>> _joysticks;
};

} // namespace quarrow
