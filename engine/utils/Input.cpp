#include "engine/utils/Input.h"

#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/utils/Gesture.h"
#include "engine/utils/Key.h"
#include "engine/utils/MathUtil.h"
#include "platform/Multitouch.h"
#include "platform/Stage.h"

#include <algorithm>
#include <cctype>

namespace quarrow {

namespace {

// Registers fn for type on the stage; an event of that type that is not of the listener's class (a plain
// Event dispatched by hand) is passed over rather than misread.
template <typename E>
void listen(platform::Stage& stage, const char* type, void (*fn)(const E&), int priority = 2) {
    stage.addEventListener(
        type,
        [fn](platform::Event& event) {
            if (auto* typed = dynamic_cast<E*>(&event)) fn(*typed);
        },
        false, priority);
}

// The window position of a touch event in the screen's coordinates: divided by the screen's full scale;
// the screen's offset is not taken off. A scale of 0 shows nothing, and places the touch at 0.
platform::Point touchPosition(const platform::TouchEvent& event) {
    double scaleX = QRW::screen ? QRW::screen->get_fullScaleX() : 1;
    double scaleY = QRW::screen ? QRW::screen->get_fullScaleY() : 1;
    return {scaleX != 0 ? event.stageX / scaleX : 0, scaleY != 0 ? event.stageY / scaleY : 0};
}

// Stores code at index count of list, growing the list only when every slot is in use.
void record(std::vector<int>& list, int& count, int code) {
    if (count < static_cast<int>(list.size()))
        list[count] = code;
    else
        list.push_back(code);
    ++count;
}

// Overwrites the used slots with -1 so that a search of the whole list finds only this step's codes.
void clearUsed(std::vector<int>& list, int& count) {
    std::fill(list.begin(), list.begin() + count, -1);
    count = 0;
}

void buttonDown(bool& down, bool& up, bool& pressed) {
    if (down) return;
    down = true;
    up = false;
    pressed = true;
}

void buttonUp(bool& down, bool& up, bool& released) {
    up = true;
    released = true;
    down = false;
}

} // namespace

const std::string& InputType::name() const {
    static const std::string none;
    return _type.isLeft() ? _type.left() : none;
}

void Input::enable() {
    if (_enabled || !QRW::stage) return;
    platform::Stage& stage = *QRW::stage;
    listen<platform::KeyboardEvent>(stage, platform::KeyboardEvent::KEY_DOWN, &Input::onKeyDown);
    listen<platform::KeyboardEvent>(stage, platform::KeyboardEvent::KEY_UP, &Input::onKeyUp);
    listen<platform::MouseEvent>(stage, platform::MouseEvent::MOUSE_DOWN, &Input::onMouseDown);
    listen<platform::MouseEvent>(stage, platform::MouseEvent::MOUSE_UP, &Input::onMouseUp);
    listen<platform::MouseEvent>(stage, platform::MouseEvent::MOUSE_WHEEL, &Input::onMouseWheel);
    listen<platform::MouseEvent>(stage, platform::MouseEvent::MIDDLE_MOUSE_DOWN, &Input::onMiddleMouseDown);
    listen<platform::MouseEvent>(stage, platform::MouseEvent::MIDDLE_MOUSE_UP, &Input::onMiddleMouseUp);
    listen<platform::MouseEvent>(stage, platform::MouseEvent::RIGHT_MOUSE_DOWN, &Input::onRightMouseDown);
    listen<platform::MouseEvent>(stage, platform::MouseEvent::RIGHT_MOUSE_UP, &Input::onRightMouseUp);

    // Touch points and controllers are heard at the default priority, after the keys and the mouse.
    multiTouchSupported = platform::Multitouch::supportsTouchEvents();
    if (multiTouchSupported) {
        platform::Multitouch::inputMode = platform::MultitouchInputMode::TOUCH_POINT;
        listen<platform::TouchEvent>(stage, platform::TouchEvent::TOUCH_BEGIN, &Input::onTouchBegin, 0);
        listen<platform::TouchEvent>(stage, platform::TouchEvent::TOUCH_MOVE, &Input::onTouchMove, 0);
        listen<platform::TouchEvent>(stage, platform::TouchEvent::TOUCH_END, &Input::onTouchEnd, 0);
    }
    listen<platform::JoystickEvent>(stage, platform::JoystickEvent::AXIS_MOVE, &Input::onJoyAxisMove, 0);
    listen<platform::JoystickEvent>(stage, platform::JoystickEvent::BALL_MOVE, &Input::onJoyBallMove, 0);
    listen<platform::JoystickEvent>(stage, platform::JoystickEvent::BUTTON_DOWN, &Input::onJoyButtonDown, 0);
    listen<platform::JoystickEvent>(stage, platform::JoystickEvent::BUTTON_UP, &Input::onJoyButtonUp, 0);
    listen<platform::JoystickEvent>(stage, platform::JoystickEvent::HAT_MOVE, &Input::onJoyHatMove, 0);

    // Codes that other keyboards and backends report for navigation, function, bracket, tilde and keypad
    // keys and for the digit row, keyed by (charCode, keyCode). Our own platform sends the final codes
    // with a non-zero charCode for every character key, so none of these pairs arises from it.
    _nativeCorrection = {
        {{0, 64}, Key::INSERT},
        {{0, 65}, Key::END},
        {{0, 66}, Key::DOWN},
        {{0, 67}, Key::PAGE_DOWN},
        {{0, 68}, Key::LEFT},
        {{0, 69}, -1},
        {{0, 70}, Key::RIGHT},
        {{0, 71}, Key::HOME},
        {{0, 72}, Key::UP},
        {{0, 73}, Key::PAGE_UP},
        {{0, 266}, Key::DELETE},
        {{123, 222}, Key::LEFT_SQUARE_BRACKET},
        {{125, 187}, Key::RIGHT_SQUARE_BRACKET},
        {{126, 233}, Key::TILDE},
        {{48, 224}, Key::DIGIT_0},
        {{49, 38}, Key::DIGIT_1},
        {{50, 233}, Key::DIGIT_2},
        {{51, 34}, Key::DIGIT_3},
        {{52, 222}, Key::DIGIT_4},
        {{53, 40}, Key::DIGIT_5},
        {{54, 189}, Key::DIGIT_6},
        {{55, 232}, Key::DIGIT_7},
        {{56, 95}, Key::DIGIT_8},
        {{57, 231}, Key::DIGIT_9},
        {{42, 268}, Key::NUMPAD_MULTIPLY},
        {{43, 270}, Key::NUMPAD_ADD},
        {{45, 269}, Key::NUMPAD_SUBTRACT},
        {{46, 266}, Key::NUMPAD_DECIMAL},
        {{44, 266}, Key::NUMPAD_DECIMAL},
        {{47, 267}, Key::NUMPAD_DIVIDE},
    };
    for (int native = 80; native <= 90; ++native)
        _nativeCorrection[{0, native}] = native + 32; // F1 to F11
    for (int digit = 0; digit <= 9; ++digit)
        _nativeCorrection[{48 + digit, 64 + digit}] = 96 + digit; // keypad

    _enabled = true;
}

void Input::update() {
    clearUsed(_press, _pressNum);
    clearUsed(_release, _releaseNum);
    mousePressed = mouseReleased = false;
    middleMousePressed = middleMouseReleased = false;
    rightMousePressed = rightMouseReleased = false;
    for (auto& entry : _joysticks)
        entry.second->update();
    if (!multiTouchSupported) return;
    for (auto& entry : _touches)
        entry.second->update();
    if (Gesture::enabled) Gesture::update();
    // A lifted touch stays for the step after its lift, so that what runs in that step still sees it;
    // one whose time is still 0 stays one step more.
    for (auto touch = _touches.begin(); touch != _touches.end();) {
        if (!touch->second->released || touch->second->time == 0) {
            ++touch;
            continue;
        }
        auto id = std::find(_touchOrder.begin(), _touchOrder.end(), touch->first);
        if (id != _touchOrder.end()) _touchOrder.erase(id);
        touch = _touches.erase(touch);
    }
}

bool Input::check(const InputType& input) {
    if (input.isName()) {
        auto it = _control.find(input.name());
        if (it == _control.end()) return false;
        return std::any_of(it->second.begin(), it->second.end(), [](int code) { return check(code); });
    }
    int code = input.code();
    if (code < 0) return _keyNum > 0;
    auto it = _key.find(code);
    return it != _key.end() && it->second;
}

bool Input::pressed(const InputType& input) {
    if (input.isName()) {
        auto it = _control.find(input.name());
        if (it == _control.end()) return false;
        return std::any_of(it->second.begin(), it->second.end(), [](int code) { return pressed(code); });
    }
    int code = input.code();
    if (code < 0) return _pressNum != 0;
    return std::find(_press.begin(), _press.end(), code) != _press.end();
}

bool Input::released(const InputType& input) {
    if (input.isName()) {
        auto it = _control.find(input.name());
        if (it == _control.end()) return false;
        return std::any_of(it->second.begin(), it->second.end(), [](int code) { return released(code); });
    }
    int code = input.code();
    if (code < 0) return _releaseNum != 0;
    return std::find(_release.begin(), _release.end(), code) != _release.end();
}

void Input::define(const std::string& name, std::vector<int> keys) {
    _control[name] = std::move(keys);
}

int Input::keyCode(const platform::KeyboardEvent& event) {
    auto it = _nativeCorrection.find({event.charCode, event.keyCode});
    return it == _nativeCorrection.end() ? event.keyCode : it->second;
}

void Input::addToKeyString(int code, bool shiftKey) {
    if (code == Key::BACKSPACE) {
        if (!keyString.empty()) keyString.pop_back();
        return;
    }
    bool letter = code >= Key::A && code <= Key::Z;
    if (!letter && code != Key::SPACE && !(code >= Key::DIGIT_0 && code <= Key::DIGIT_9)) return;
    // Tested before the append, so the text holds up to one character more than the bound.
    if (static_cast<int>(keyString.size()) > kKeyStringMax) keyString.erase(0, 1);
    char c = static_cast<char>(code);
    // The caps-lock key counts while it is held down, not while caps lock is on.
    if (letter && shiftKey == check(Key::CAPS_LOCK)) c = static_cast<char>(std::tolower(c));
    keyString += c;
}

void Input::onKeyDown(const platform::KeyboardEvent& event) {
    int code = keyCode(event);
    if (code == -1) return;
    lastKey = code;
    addToKeyString(code, event.shiftKey);
    bool& held = _key[code];
    if (held) return; // auto-repeat: already counted
    held = true;
    ++_keyNum;
    record(_press, _pressNum, code);
}

void Input::onKeyUp(const platform::KeyboardEvent& event) {
    int code = keyCode(event);
    if (code == -1) return;
    auto it = _key.find(code);
    if (it == _key.end() || !it->second) return; // an up without its down
    it->second = false;
    --_keyNum;
    record(_release, _releaseNum, code);
}

void Input::onMouseDown(const platform::MouseEvent&) {
    buttonDown(mouseDown, mouseUp, mousePressed);
}

void Input::onMouseUp(const platform::MouseEvent&) {
    buttonUp(mouseDown, mouseUp, mouseReleased);
}

void Input::onMouseWheel(const platform::MouseEvent& event) {
    mouseWheel = true;
    _mouseWheelDelta = event.delta;
}

void Input::onMiddleMouseDown(const platform::MouseEvent&) {
    buttonDown(middleMouseDown, middleMouseUp, middleMousePressed);
}

void Input::onMiddleMouseUp(const platform::MouseEvent&) {
    buttonUp(middleMouseDown, middleMouseUp, middleMouseReleased);
}

void Input::onRightMouseDown(const platform::MouseEvent&) {
    buttonDown(rightMouseDown, rightMouseUp, rightMousePressed);
}

void Input::onRightMouseUp(const platform::MouseEvent&) {
    buttonUp(rightMouseDown, rightMouseUp, rightMouseReleased);
}

void Input::onTouchBegin(const platform::TouchEvent& event) {
    platform::Point at = touchPosition(event);
    int id = event.touchPointID;
    _touches[id] = std::make_shared<Touch>(at.x, at.y, id);
    // A touch that begins again under an id still present replaces it, and is the newest touch: the id
    // stands once in the order, so that one finger is never counted as two.
    std::erase(_touchOrder, id);
    _touchOrder.push_back(id);
}

void Input::onTouchMove(const platform::TouchEvent& event) {
    auto touch = _touches.find(event.touchPointID);
    if (touch == _touches.end()) return;
    platform::Point at = touchPosition(event);
    touch->second->x = at.x;
    touch->second->y = at.y;
}

void Input::onTouchEnd(const platform::TouchEvent& event) {
    auto touch = _touches.find(event.touchPointID);
    if (touch != _touches.end()) touch->second->released = true;
}

void Input::onJoyAxisMove(const platform::JoystickEvent& event) {
    auto pad = joystick(event.device);
    pad->set_connected(true);
    pad->axis = event.axis;
}

void Input::onJoyBallMove(const platform::JoystickEvent& event) {
    auto pad = joystick(event.device);
    pad->set_connected(true);
    pad->ball.x = Joystick::applyDeadZone(event.x);
    pad->ball.y = Joystick::applyDeadZone(event.y);
}

void Input::onJoyButtonDown(const platform::JoystickEvent& event) {
    auto pad = joystick(event.device);
    pad->set_connected(true);
    pad->buttons[event.id] = JoyButtonState::BUTTON_PRESSED;
}

void Input::onJoyButtonUp(const platform::JoystickEvent& event) {
    auto pad = joystick(event.device);
    pad->set_connected(true);
    pad->buttons[event.id] = JoyButtonState::BUTTON_RELEASED;
}

void Input::onJoyHatMove(const platform::JoystickEvent& event) {
    auto pad = joystick(event.device);
    pad->set_connected(true);
    pad->hat.x = Joystick::applyDeadZone(event.x);
    pad->hat.y = Joystick::applyDeadZone(event.y);
}

void Input::touchPoints(const std::function<void(Touch&)>& callback) {
    // A snapshot, so that a callback that ends up changing the touches cannot upset the walk.
    std::vector<std::shared_ptr<Touch>> touches;
    for (const auto& entry : _touches)
        touches.push_back(entry.second);
    for (const auto& touch : touches)
        callback(*touch);
}

std::map<int, std::shared_ptr<Touch>>& Input::get_touches() {
    return _touches;
}

std::vector<int>& Input::get_touchOrder() {
    return _touchOrder;
}

std::shared_ptr<Joystick> Input::joystick(int id) {
    std::shared_ptr<Joystick>& pad = _joysticks[id];
    if (!pad) pad = std::make_shared<Joystick>();
    return pad;
}

int Input::get_joysticks() {
    return static_cast<int>(std::count_if(_joysticks.begin(), _joysticks.end(),
                                          [](const auto& entry) { return entry.second->get_connected(); }));
}

int Input::get_mouseWheelDelta() {
    if (!mouseWheel) return 0;
    mouseWheel = false;
    return _mouseWheelDelta;
}

int Input::get_mouseX() {
    return QRW::screen ? QRW::screen->get_mouseX() : 0;
}

int Input::get_mouseY() {
    return QRW::screen ? QRW::screen->get_mouseY() : 0;
}

int Input::get_mouseFlashX() {
    if (!QRW::stage) return 0;
    return toInt(QRW::stage->stageMouseX() - (QRW::screen ? QRW::screen->get_x() : 0));
}

int Input::get_mouseFlashY() {
    if (!QRW::stage) return 0;
    return toInt(QRW::stage->stageMouseY() - (QRW::screen ? QRW::screen->get_y() : 0));
}

void Input::reset() {
    keyString.clear();
    lastKey = 0;
    mouseDown = mouseUp = mousePressed = mouseReleased = false;
    rightMouseDown = rightMouseUp = rightMousePressed = rightMouseReleased = false;
    middleMouseDown = middleMouseUp = middleMousePressed = middleMouseReleased = false;
    mouseWheel = false;
    multiTouchSupported = false;
    _enabled = false;
    _key.clear();
    _keyNum = 0;
    _press.clear();
    _pressNum = 0;
    _release.clear();
    _releaseNum = 0;
    _mouseWheelDelta = 0;
    _control.clear();
    _nativeCorrection.clear();
    _touches.clear();
    _touchOrder.clear();
    _joysticks.clear();
    Gesture::reset();
}

} // namespace quarrow
