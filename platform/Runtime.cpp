/*
 * Holds the one running stage with a root sprite added to it, and turns each InputEvent into the
 * matching stage event. Mouse, key and focus input go through deliver, which first records the
 * mouse position and the keys, buttons and touches held, then dispatches. Losing focus sends an up
 * or end for everything still held before DEACTIVATE. Once per loop pass, serviceTimers runs
 * timers, asset handovers and trace delivery on the main thread, and enterFrame starts deferred
 * texel work before ENTER_FRAME goes out.
 */
#include "platform/Runtime.h"

#include "platform/Assets.h"
#include "platform/Lib.h"
#include "platform/PreparedTexels.h"
#include "platform/Timer.h"
#include "platform/TouchEvent.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

namespace {

// Set by the constructor and cleared by the destructor of the same Runtime; the constructor throws
// while it is set.
Runtime* g_current = nullptr;

// Button 2 is the middle button and 3 the right; any other number, 1 included, gives a plain mouse
// down.
const char* downType(int button) {
    if (button == 2) return MouseEvent::MIDDLE_MOUSE_DOWN;
    if (button == 3) return MouseEvent::RIGHT_MOUSE_DOWN;
    return MouseEvent::MOUSE_DOWN;
}

const char* upType(int button) {
    if (button == 2) return MouseEvent::MIDDLE_MOUSE_UP;
    if (button == 3) return MouseEvent::RIGHT_MOUSE_UP;
    return MouseEvent::MOUSE_UP;
}

template <typename KeyOrMouseEvent> void copyModifiers(KeyOrMouseEvent& event, const InputEvent& input) {
    event.altKey = input.altKey;
    event.ctrlKey = input.ctrlKey;
    event.shiftKey = input.shiftKey;
}

} // namespace

// Becomes current only after the stage and root exist, then makes the root the stage's child.
Runtime::Runtime(int width, int height, double frameRate, std::uint32_t background) {
    if (g_current) throw std::logic_error("A stage is already running.");
    _stage = std::make_shared<Stage>(width, height, background);
    _stage->frameRate = frameRate;
    _root = std::make_shared<Sprite>();
    g_current = this;
    _stage->addChild(_root);
}

Runtime::~Runtime() {
    // Cleared only when it points at this Runtime.
    if (g_current == this) g_current = nullptr;
}

Runtime* Runtime::current() { return g_current; }

void Runtime::requestExit(int status) {
    // Once a status is set, later requests leave it unchanged.
    if (!_exitStatus) _exitStatus = status;
}

void Runtime::serviceTimers() {
    Lib::guard([] { Timer::serviceAll(Clock::now()); });
    // Asynchronous asset loads hand their results over here, on the main thread, once per loop pass.
    Lib::guard([] { Assets::poll(); });
    // And what other threads (the loader's) traced reaches the sink here, should the main thread not trace.
    Lib::guard([] { deliverTraces(); });
}

void Runtime::enterFrame() {
    // The frame before has been drawn: work it asked to run beside a later frame may start.
    PreparedTexels::startDeferred();
    // ENTER_FRAME carries no fields of its own, so nothing is filled in.
    dispatchOnStage<Event>(Event::ENTER_FRAME, [](Event&) {});
}

void Runtime::dispatchMouse(const char* type, const InputEvent& input, bool buttonDown) {
    dispatchOnStage<MouseEvent>(type, [&](MouseEvent& event) {
        // Both coordinates come from the stage's last mouse position: deliver sets it just before,
        // while releaseHeld keeps the last one known.
        event.stageX = event.localX = _stage->stageMouseX();
        event.stageY = event.localY = _stage->stageMouseY();
        event.delta = input.delta;
        event.buttonDown = buttonDown;
        copyModifiers(event, input);
    });
}

void Runtime::dispatchKey(const char* type, int keyCode, int charCode, const InputEvent& input) {
    Lib::guard([&] {
        KeyboardEvent event(type);
        event.keyCode = keyCode;
        event.charCode = charCode;
        copyModifiers(event, input);
        // Keys go to the focused object when it is on the stage, and bubble up to the stage from there.
        DisplayObject* focus = _stage->focus;
        if (focus && focus->stage() == _stage.get()) {
            focus->dispatchEvent(event);
        } else {
            _stage->dispatchEvent(event);
        }
    });
}

void Runtime::releaseHeld() {
    // Releases arrive newest first, the reverse of the presses, as fingers would lift them.
    auto keys = std::move(_heldKeys);
    _heldKeys.clear();
    InputEvent none;
    // Each key goes up with the char code stored at its press and no modifiers: press A then B,
    // and B goes up before A.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) dispatchKey(KeyboardEvent::KEY_UP, it->first, it->second, none);
    auto buttons = std::move(_heldButtons);
    _heldButtons.clear();
    // Each button goes up with buttonDown false and no modifiers.
    for (int button : buttons) dispatchMouse(upType(button), none, false);
    auto touches = std::move(_touchPoints);
    _touchPoints.clear();
    for (const auto& [id, at] : touches) dispatchTouch(TouchEvent::TOUCH_END, id, at);
}

void Runtime::deliver(const InputEvent& input) {
    switch (input.kind) {
    case InputEvent::MOUSE_MOVE:
        _stage->setMousePosition(input.x, input.y);
        // buttonDown reflects only button 1, whatever other buttons are held.
        dispatchMouse(MouseEvent::MOUSE_MOVE, input, _heldButtons.count(1) > 0);
        break;
    case InputEvent::MOUSE_DOWN:
        _stage->setMousePosition(input.x, input.y);
        _heldButtons.insert(input.button);
        dispatchMouse(downType(input.button), input, true);
        break;
    case InputEvent::MOUSE_UP:
        _stage->setMousePosition(input.x, input.y);
        _heldButtons.erase(input.button);
        dispatchMouse(upType(input.button), input, false);
        break;
    case InputEvent::MOUSE_WHEEL:
        _stage->setMousePosition(input.x, input.y);
        dispatchMouse(MouseEvent::MOUSE_WHEEL, input, _heldButtons.count(1) > 0);
        break;
    case InputEvent::KEY_DOWN: {
        // A key that repeats while held is stored once, with its first press's char code, but
        // every repeat is still dispatched as a down.
        auto held = std::find_if(_heldKeys.begin(), _heldKeys.end(),
                                 [&](const auto& k) { return k.first == input.keyCode; });
        if (held == _heldKeys.end()) _heldKeys.emplace_back(input.keyCode, input.charCode);
        dispatchKey(KeyboardEvent::KEY_DOWN, input.keyCode, input.charCode, input);
        break;
    }
    case InputEvent::KEY_UP:
        // An up with no matching press is still dispatched.
        std::erase_if(_heldKeys, [&](const auto& k) { return k.first == input.keyCode; });
        dispatchKey(KeyboardEvent::KEY_UP, input.keyCode, input.charCode, input);
        break;
    case InputEvent::FOCUS_GAINED:
        Lib::guard([this] {
            Event event(Event::ACTIVATE);
            _stage->dispatchEvent(event);
        });
        break;
    case InputEvent::FOCUS_LOST:
        // Ups for held input go out before DEACTIVATE, so its handlers see nothing held.
        releaseHeld();
        Lib::guard([this] {
            Event event(Event::DEACTIVATE);
            _stage->dispatchEvent(event);
        });
        break;
    case InputEvent::RESIZED:
        // Zero or negative sizes, and the size the stage already has, are ignored: with an 800x600
        // stage, a resize to 800x600 does nothing.
        if (input.width > 0 && input.height > 0 &&
            (input.width != _stage->stageWidth() || input.height != _stage->stageHeight())) {
            Lib::guard([&] { _stage->onWindowResized(input.width, input.height); });
        }
        break;
    case InputEvent::TOUCH_BEGIN:
    case InputEvent::TOUCH_MOVE:
    case InputEvent::TOUCH_END: deliverTouch(input); break;
    case InputEvent::JOYSTICK_ADDED:
    case InputEvent::JOYSTICK_REMOVED:
    case InputEvent::JOYSTICK_AXIS:
    case InputEvent::JOYSTICK_BALL:
    case InputEvent::JOYSTICK_HAT:
    case InputEvent::JOYSTICK_BUTTON_DOWN:
    case InputEvent::JOYSTICK_BUTTON_UP: deliverJoystick(input); break;
    }
}

} // namespace platform
