// Input state: keyboard, mouse, touch and joystick, fed by the stage's events. The engine enables it once
// the stage is set up and resets its per-frame flags after every update.
#pragma once

namespace quarrow {

class Input {
public:
    Input() = delete;

    /// Registers the input handlers on the stage (QRW::stage) and prepares the input state.
    static void enable();
    /// The per-frame reset: clears the pressed and released flags; held state stays.
    static void update();
};

} // namespace quarrow
