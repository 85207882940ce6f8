// The events a tween dispatches to its listeners: "start" when it (re)starts, "update" after each step
// and "finish" when it reaches its end. A completion listener given to a tween listens for "finish"; a
// new event is made for every dispatch, so a listener may keep it.
#pragma once

#include "platform/Event.h"

#include <string>

namespace quarrow {

/// The event a tween dispatches when it starts, advances and finishes; a new one for every dispatch.
class TweenEvent : public platform::Event {
public:
    static constexpr const char* START = "start";   ///< the tween (re)started
    static constexpr const char* UPDATE = "update"; ///< the tween advanced one step
    static constexpr const char* FINISH = "finish"; ///< the tween reached its end

    /// An event of the given type; tweens pass bubbles and cancelable false.
    explicit TweenEvent(std::string type, bool bubbles = false, bool cancelable = false)
        : platform::Event(std::move(type), bubbles, cancelable) {}
};

} // namespace quarrow
