#include "platform/EventDispatcher.h"

#include "platform/ScratchList.h"

#include <algorithm>
#include <atomic>

namespace platform {

namespace {
std::atomic<ListenerId> g_nextListenerId{1};
}

ListenerId EventDispatcher::addEventListener(const std::string& type, Listener listener, bool useCapture,
                                             int priority) {
    auto registration = std::make_shared<Registration>();
    registration->type = type;
    registration->id = g_nextListenerId++;
    registration->useCapture = useCapture;
    registration->priority = priority;
    registration->listener = std::move(listener);
    // After every registration of the same or a higher priority: stable within a priority.
    auto at = std::find_if(_registrations.begin(), _registrations.end(),
                           [priority](const auto& r) { return r->priority < priority; });
    _registrations.insert(at, registration);
    return registration->id;
}

void EventDispatcher::removeEventListener(const std::string& type, ListenerId id, bool useCapture) {
    auto at = std::find_if(_registrations.begin(), _registrations.end(), [&](const auto& r) {
        return r->id == id && r->useCapture == useCapture && r->type == type;
    });
    if (at == _registrations.end()) return;
    (*at)->removed = true;
    _registrations.erase(at);
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    return std::any_of(_registrations.begin(), _registrations.end(),
                       [&](const auto& r) { return r->type == type; });
}

bool EventDispatcher::dispatchEvent(Event& event) {
    event.target = this;
    event.eventPhase = EventPhase::AT_TARGET;
    invokeListeners(event, false);
    return !event.isDefaultPrevented();
}

void EventDispatcher::invokeListeners(Event& event, bool capture) {
    // The snapshot fixes who runs: listeners added meanwhile wait for the next dispatch, and this object
    // may even be destroyed by a listener without the loop touching it again. It is borrowed, not made,
    // because every frame dispatches.
    ScratchList<std::shared_ptr<Registration>> snapshot;
    for (const auto& r : _registrations) {
        if (r->useCapture == capture && r->type == event.type) snapshot->push_back(r);
    }
    event.currentTarget = this;
    for (const auto& r : *snapshot) {
        if (r->removed) continue;
        r->listener(event);
        if (event.isImmediatePropagationStopped()) break;
    }
}

} // namespace platform
