// Whether the stage delivers touch events of its own. A window does on a machine with a touch screen,
// and then a finger is heard twice: as a touch point ("touchBegin", "touchMove", "touchEnd") and, made
// by the window system, as the mouse. Without a touch screen only the mouse events arrive.
#pragma once

namespace platform {

/// How touches reach the stage besides the mouse events the window system makes of them.
enum class MultitouchInputMode {
    NONE,        ///< as mouse events only
    TOUCH_POINT, ///< also as touch-point events
};

class Multitouch {
public:
    Multitouch() = delete;

    /// True when the running stage dispatches "touchBegin", "touchMove" and "touchEnd": a window on a
    /// machine with a touch screen, or a headless stage told to have one; false without a stage.
    static bool supportsTouchEvents();

    /// How touches are reported; touch-point events are dispatched only in TOUCH_POINT mode.
    static inline MultitouchInputMode inputMode = MultitouchInputMode::TOUCH_POINT;
};

} // namespace platform
