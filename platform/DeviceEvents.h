// The machine's touch screens and game controllers for the window loop: each controller is opened as it
// is plugged in, and the system's finger and joystick events become the runtime's input, fingers and
// controllers numbered from 0 (JoystickMap). Private to the platform layer.
#pragma once

#include "platform/Runtime.h"

#include <memory>

union SDL_Event;

namespace platform {

class DeviceEvents {
public:
    /// Starts the system's joystick support; a machine without it runs on with no controllers.
    DeviceEvents();
    /// Closes the open controllers and stops the joystick support.
    ~DeviceEvents();
    DeviceEvents(const DeviceEvents&) = delete;
    DeviceEvents& operator=(const DeviceEvents&) = delete;

    /// True when the machine has a touch screen, not only touchpads (the video system must be running).
    static bool hasTouchScreen();
    /// Turns a finger or joystick event into input for the stage; false for other events and for those
    /// of fingers and controllers the stage does not know.
    bool translate(const SDL_Event& e, const Stage& stage, InputEvent& out);

private:
    struct Devices;
    std::unique_ptr<Devices> _devices;
};

} // namespace platform
