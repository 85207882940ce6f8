// Typed events of the platform: the base Event, mouse and keyboard events and their type names.
// Events are created by whoever dispatches them and handed to listeners by reference.
#pragma once

#include <string>

namespace platform {

class EventDispatcher;

/// Phases of a dispatch through the display list.
enum class EventPhase { CAPTURING_PHASE = 1, AT_TARGET = 2, BUBBLING_PHASE = 3 };

/// A named event; subclasses carry the details of mouse, keyboard, tween and sound events.
class Event {
public:
    static constexpr const char* ADDED_TO_STAGE = "addedToStage";
    static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
    static constexpr const char* ENTER_FRAME = "enterFrame";
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* ACTIVATE = "activate";
    static constexpr const char* DEACTIVATE = "deactivate";
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* SOUND_COMPLETE = "soundComplete";
    static constexpr const char* UNCAUGHT_ERROR = "uncaughtError";

    explicit Event(std::string type, bool bubbles = false, bool cancelable = false)
        : type(std::move(type)), bubbles(bubbles), cancelable(cancelable) {}
    virtual ~Event() = default;
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;

    /// Stops the dispatch after the current node's listeners.
    void stopPropagation() { _stopped = true; }
    /// Stops the dispatch at once, skipping the remaining listeners.
    void stopImmediatePropagation() { _stopped = _stoppedNow = true; }
    bool isPropagationStopped() const { return _stopped; }
    bool isImmediatePropagationStopped() const { return _stoppedNow; }
    void preventDefault() { if (cancelable) _defaultPrevented = true; }
    bool isDefaultPrevented() const { return _defaultPrevented; }

    std::string type;
    bool bubbles;
    bool cancelable;
    EventDispatcher* target = nullptr;        ///< where the event was dispatched
    EventDispatcher* currentTarget = nullptr; ///< whose listeners run now
    EventPhase eventPhase = EventPhase::AT_TARGET;

private:
    bool _stopped = false;
    bool _stoppedNow = false;
    bool _defaultPrevented = false;
};

/// A mouse event, positioned in stage coordinates.
class MouseEvent : public Event {
public:
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* MOUSE_UP = "mouseUp";
    static constexpr const char* MOUSE_MOVE = "mouseMove";
    static constexpr const char* MOUSE_WHEEL = "mouseWheel";
    static constexpr const char* CLICK = "click";
    static constexpr const char* MIDDLE_MOUSE_DOWN = "middleMouseDown";
    static constexpr const char* MIDDLE_MOUSE_UP = "middleMouseUp";
    static constexpr const char* RIGHT_MOUSE_DOWN = "rightMouseDown";
    static constexpr const char* RIGHT_MOUSE_UP = "rightMouseUp";

    explicit MouseEvent(std::string type, bool bubbles = true, bool cancelable = false)
        : Event(std::move(type), bubbles, cancelable) {}

    double stageX = 0;
    double stageY = 0;
    double localX = 0;
    double localY = 0;
    int delta = 0; ///< wheel steps, positive away from the user
    bool buttonDown = false;
    bool altKey = false;
    bool ctrlKey = false;
    bool shiftKey = false;
};

/// A keyboard event: the key's code and the character it types (0 for none).
class KeyboardEvent : public Event {
public:
    static constexpr const char* KEY_DOWN = "keyDown";
    static constexpr const char* KEY_UP = "keyUp";

    explicit KeyboardEvent(std::string type, bool bubbles = true, bool cancelable = false)
        : Event(std::move(type), bubbles, cancelable) {}

    int charCode = 0;
    int keyCode = 0;
    int keyLocation = 0;
    bool altKey = false;
    bool ctrlKey = false;
    bool shiftKey = false;
};

/// A repeating timer's tick.
class TimerEvent : public Event {
public:
    static constexpr const char* TIMER = "timer";
    static constexpr const char* TIMER_COMPLETE = "timerComplete";
    explicit TimerEvent(std::string type) : Event(std::move(type)) {}
};

/// An error that escaped an event handler, carrying its message.
class UncaughtErrorEvent : public Event {
public:
    explicit UncaughtErrorEvent(std::string message)
        : Event(UNCAUGHT_ERROR, false, true), message(std::move(message)) {}
    std::string message;
};

} // namespace platform
