// Synchronous event dispatch: listeners by type, ordered by priority (higher first) and, within one
// priority, by registration. Listeners are functions, so each registration returns a handle by which
// it is removed again.
#pragma once

#include "platform/Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

using Listener = std::function<void(Event&)>;

/// Identifies one registration; 0 is never a valid handle.
using ListenerId = std::uint64_t;

class EventDispatcher {
public:
    EventDispatcher() = default;
    virtual ~EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    /// Registers listener for type. Capture listeners run only while an event travels down the display
    /// list to a descendant. Returns the handle that removes this registration.
    ListenerId addEventListener(const std::string& type, Listener listener, bool useCapture = false,
                                int priority = 0);
    /// Removes one registration; unknown handles are ignored. A listener removed during a dispatch does
    /// not run later in that dispatch.
    void removeEventListener(const std::string& type, ListenerId id, bool useCapture = false);
    /// True when any listener of type is registered here.
    bool hasEventListener(const std::string& type) const;
    /// True when dispatching type here could reach a listener. Without a display list an event meets
    /// only its target, so this answers as hasEventListener does.
    virtual bool willTrigger(const std::string& type) const { return hasEventListener(type); }
    /// Dispatches event with this object as target (through the display list for display objects).
    /// Returns false when a listener prevented the default.
    virtual bool dispatchEvent(Event& event);

    /// Runs this object's own listeners of the event's phase; used by display-list dispatch.
    void invokeListeners(Event& event, bool capture);

private:
    // Shared with the snapshots that running dispatches take, so that a removal during a dispatch is
    // seen by it and the function outlives its registration while it runs.
    struct Registration {
        std::string type;
        ListenerId id;
        bool useCapture;
        int priority;
        Listener listener;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Registration>> _registrations; // by priority, higher first, then by age
};

} // namespace platform
