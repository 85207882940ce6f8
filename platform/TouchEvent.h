// Touch events of the stage: a finger's touch point beginning, moving and ending, positioned in window
// pixels. The window makes them from the system's finger events on a machine with a touch screen; the
// headless stage has them injected. Each finger keeps one touch-point id from its begin to its end.
#pragma once

#include "platform/Event.h"

namespace platform {

/// A touch point's event, positioned in stage coordinates.
class TouchEvent : public Event {
public:
    static constexpr const char* TOUCH_BEGIN = "touchBegin";
    static constexpr const char* TOUCH_MOVE = "touchMove";
    static constexpr const char* TOUCH_END = "touchEnd";

    explicit TouchEvent(std::string type, bool bubbles = true, bool cancelable = false)
        : Event(std::move(type), bubbles, cancelable) {}

    /// The touch point's id: no other finger down at the same time has it.
    int touchPointID = 0;
    /// Position in window pixels.
    double stageX = 0;
    /// Position in window pixels.
    double stageY = 0;
};

} // namespace platform
