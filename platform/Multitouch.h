// Whether the platform delivers touch events of its own. On the desktop it does not: the window system
// turns touches into mouse events, and the stage delivers those as "mouseDown", "mouseUp" and "mouseMove".
#pragma once

namespace platform {

class Multitouch {
public:
    Multitouch() = delete;

    /// True when the stage dispatches "touchBegin", "touchMove" and "touchEnd"; false on the desktop.
    static constexpr bool supportsTouchEvents() { return false; }
};

} // namespace platform
