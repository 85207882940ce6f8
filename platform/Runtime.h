// The running stage shared by the window loop and the headless harness: the stage and root sprite,
// input turned into stage events (with the held keys, buttons and touch points that a focus loss
// releases, and what an unplugged controller held), the frame's timers and "enterFrame", and the exit
// status the loop ends with. Private to the platform.
#pragma once

#include "platform/Geom.h"
#include "platform/Lib.h"
#include "platform/Stage.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace platform {

/// One input happening, already in stage terms; SDL events and injected test input both become these.
struct InputEvent {
    enum Kind {
        MOUSE_MOVE, MOUSE_DOWN, MOUSE_UP, MOUSE_WHEEL, KEY_DOWN, KEY_UP, FOCUS_GAINED, FOCUS_LOST, RESIZED,
        TOUCH_BEGIN, TOUCH_MOVE, TOUCH_END,
        JOYSTICK_ADDED, JOYSTICK_REMOVED, JOYSTICK_AXIS, JOYSTICK_BALL, JOYSTICK_HAT, JOYSTICK_BUTTON_DOWN,
        JOYSTICK_BUTTON_UP
    };
    Kind kind = MOUSE_MOVE;
    double x = 0;
    double y = 0;
    int button = 1; ///< 1 left, 2 middle, 3 right
    int delta = 0;
    int keyCode = 0;
    int charCode = 0;
    bool altKey = false;
    bool ctrlKey = false;
    bool shiftKey = false;
    int width = 0;
    int height = 0;
    int device = 0;           ///< controller number
    int id = 0;               ///< touch point, or the controller's axis, ball, hat or button
    double value = 0;         ///< an axis's value, -1 to 1
    std::vector<double> axes; ///< every axis of a controller just plugged in
};

/// A touch point's or a controller's input; x and y are a position, a hat's direction or a ball's roll.
inline InputEvent deviceInput(InputEvent::Kind kind, int device, int id, double x = 0, double y = 0) {
    InputEvent input;
    input.kind = kind;
    input.device = device;
    input.id = id;
    input.x = x;
    input.y = y;
    return input;
}

class Runtime {
public:
    /// Makes the stage and the root sprite on it, and becomes the current runtime.
    Runtime(int width, int height, double frameRate, std::uint32_t background);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// The runtime of the running window or headless stage, null when none runs.
    static Runtime* current();

    Stage& stage() { return *_stage; }
    const std::shared_ptr<Sprite>& root() const { return _root; }

    /// Turns one input into stage events, each dispatch guarded.
    void deliver(const InputEvent& input);
    /// Fires the timers that are due at the clock's reading, then polls the asset libraries.
    void serviceTimers();
    /// Dispatches "enterFrame" on the stage.
    void enterFrame();

    /// Asks the loop to end with status after the current frame; the first request wins.
    void requestExit(int status);
    bool exitRequested() const { return _exitStatus.has_value(); }
    int exitStatus() const { return _exitStatus.value_or(0); }

    /// True when the stage has a touch screen and so dispatches touch-point events.
    bool touchScreen() const { return _touchScreen; }
    void setTouchScreen(bool present) { _touchScreen = present; }

private:
    // The stage's events are built and dispatched under Lib::guard, so that a listener's error goes to
    // Lib's handling and never ends the loop; fill sets the event's fields.
    template <typename EventType, typename Fill> void dispatchOnStage(const char* type, Fill fill) {
        // The guard takes a std::function: a closure of one reference fits in it without a heap block,
        // which every frame's "enterFrame" would otherwise cost.
        struct Call {
            Runtime* self;
            const char* type;
            Fill* fill;
        } call{this, type, &fill};
        Lib::guard([&call] {
            EventType event(call.type);
            (*call.fill)(event);
            call.self->_stage->dispatchEvent(event);
        });
    }

    void dispatchMouse(const char* type, const InputEvent& input, bool buttonDown);
    void dispatchKey(const char* type, int keyCode, int charCode, const InputEvent& input);
    void releaseHeld();
    void deliverTouch(const InputEvent& input);
    void dispatchTouch(const char* type, int id, const Point& at);
    void deliverJoystick(const InputEvent& input);
    void dispatchJoystick(const char* type, int device, int id, const Point& xy);
    void dispatchAxes(int device, int id);
    void unplug(int device);

    // What a controller holds, so that one unplugged lets go of it.
    struct Controller {
        std::vector<double> axes;
        std::set<int> heldButtons;
        std::map<int, Point> hats; // off-centre hats
    };

    std::shared_ptr<Stage> _stage;
    std::shared_ptr<Sprite> _root;
    std::vector<std::pair<int, int>> _heldKeys; // key code, char code; in pressing order
    std::set<int> _heldButtons;
    std::optional<int> _exitStatus;
    bool _touchScreen = false;
    std::map<int, Point> _touchPoints; // fingers down: id → last position
    std::map<int, Controller> _controllers;
};

} // namespace platform
