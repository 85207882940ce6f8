#include "platform/DeviceEvents.h"

#include "platform/JoystickMap.h"

#include <SDL.h>

#include <map>

namespace platform {

struct DeviceEvents::Devices {
    bool started = false;
    std::map<SDL_JoystickID, SDL_Joystick*> open;
    IdNumbering controllers; // keyed by (instance id, 0)
    IdNumbering fingers;     // keyed by (touch device, finger)
};

DeviceEvents::DeviceEvents() : _devices(std::make_unique<Devices>()) {
    // Controllers already plugged in are announced as added once the support runs.
    _devices->started = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
}

DeviceEvents::~DeviceEvents() {
    for (auto& entry : _devices->open)
        SDL_JoystickClose(entry.second);
    if (_devices->started) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

namespace {

// Only a screen's touches are at a place in the window; a touchpad's are relative to the pad.
bool isTouchScreen(SDL_TouchID device) {
    return SDL_GetTouchDeviceType(device) == SDL_TOUCH_DEVICE_DIRECT;
}

IdNumbering::Key controllerKey(SDL_JoystickID instance) {
    return {instance, 0};
}

} // namespace

bool DeviceEvents::hasTouchScreen() {
    for (int i = 0; i < SDL_GetNumTouchDevices(); ++i)
        if (isTouchScreen(SDL_GetTouchDevice(i))) return true;
    return false;
}

bool DeviceEvents::translate(const SDL_Event& e, const Stage& stage, InputEvent& out) {
    Devices& d = *_devices;
    // The number of a known controller's instance, -1 for one not opened here.
    auto controller = [&](SDL_JoystickID instance) { return d.controllers.find(controllerKey(instance)); };
    switch (e.type) {
    case SDL_JOYDEVICEADDED: {
        SDL_Joystick* joystick = SDL_JoystickOpen(e.jdevice.which);
        if (!joystick) return false;
        SDL_JoystickID instance = SDL_JoystickInstanceID(joystick);
        if (d.open.count(instance)) {
            SDL_JoystickClose(joystick); // opened twice: keep the first, release this reference
            return false;
        }
        d.open[instance] = joystick;
        out = deviceInput(InputEvent::JOYSTICK_ADDED, d.controllers.acquire(controllerKey(instance)), 0);
        int axes = SDL_JoystickNumAxes(joystick);
        for (int axis = 0; axis < axes; ++axis)
            out.axes.push_back(joystickAxisValue(SDL_JoystickGetAxis(joystick, axis)));
        return true;
    }
    case SDL_JOYDEVICEREMOVED: {
        auto found = d.open.find(e.jdevice.which);
        if (found == d.open.end()) return false;
        SDL_JoystickClose(found->second);
        d.open.erase(found);
        out = deviceInput(InputEvent::JOYSTICK_REMOVED, d.controllers.release(controllerKey(e.jdevice.which)),
                          0);
        return true;
    }
    case SDL_JOYAXISMOTION: {
        int device = controller(e.jaxis.which);
        if (device < 0) return false;
        out = deviceInput(InputEvent::JOYSTICK_AXIS, device, e.jaxis.axis);
        out.value = joystickAxisValue(e.jaxis.value);
        return true;
    }
    case SDL_JOYBALLMOTION: {
        int device = controller(e.jball.which);
        if (device < 0) return false;
        out = deviceInput(InputEvent::JOYSTICK_BALL, device, e.jball.ball);
        out.x = e.jball.xrel;
        out.y = e.jball.yrel;
        return true;
    }
    case SDL_JOYHATMOTION: {
        int device = controller(e.jhat.which);
        if (device < 0) return false;
        out = deviceInput(InputEvent::JOYSTICK_HAT, device, e.jhat.hat);
        Point position = joystickHatPosition(e.jhat.value);
        out.x = position.x;
        out.y = position.y;
        return true;
    }
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
        int device = controller(e.jbutton.which);
        if (device < 0) return false;
        auto kind =
            e.type == SDL_JOYBUTTONDOWN ? InputEvent::JOYSTICK_BUTTON_DOWN : InputEvent::JOYSTICK_BUTTON_UP;
        out = deviceInput(kind, device, e.jbutton.button);
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (!isTouchScreen(e.tfinger.touchId)) return false;
        IdNumbering::Key finger{e.tfinger.touchId, e.tfinger.fingerId};
        int id = e.type == SDL_FINGERDOWN ? d.fingers.acquire(finger)
                 : e.type == SDL_FINGERUP ? d.fingers.release(finger)
                                          : d.fingers.find(finger);
        if (id < 0) return false; // a finger that came down before the window heard it
        InputEvent::Kind kind = e.type == SDL_FINGERDOWN ? InputEvent::TOUCH_BEGIN
                                : e.type == SDL_FINGERUP ? InputEvent::TOUCH_END
                                                         : InputEvent::TOUCH_MOVE;
        out = deviceInput(kind, 0, id);
        // The system gives the position as a fraction of the window.
        out.x = e.tfinger.x * stage.stageWidth();
        out.y = e.tfinger.y * stage.stageHeight();
        return true;
    }
    case SDL_WINDOWEVENT:
        // The stage lets go of every finger when the focus goes; their numbers are free again.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) d.fingers.clear();
        return false;
    default:
        return false;
    }
}

} // namespace platform
