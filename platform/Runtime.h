// The running stage shared by the window loop and the headless harness: the stage and root sprite,
// input turned into stage events (with the held keys and buttons that a focus loss releases), the
// frame's timers and "enterFrame", and the exit status the loop ends with. Private to the platform.
#pragma once

#include "platform/Stage.h"

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace platform {

/// One input happening, already in stage terms; SDL events and injected test input both become these.
struct InputEvent {
    enum Kind { MOUSE_MOVE, MOUSE_DOWN, MOUSE_UP, MOUSE_WHEEL, KEY_DOWN, KEY_UP, FOCUS_GAINED, FOCUS_LOST, RESIZED };
    Kind kind = MOUSE_MOVE;
    double x = 0;
    double y = 0;
    int button = 1; ///< 1 left, 2 middle, 3 right
    int delta = 0;
    int keyCode = 0;
    int charCode = 0;
    bool altKey = false;
    bool ctrlKey = false;
    bool shiftKey = false;
    int width = 0;
    int height = 0;
};

class Runtime {
public:
    /// Makes the stage and the root sprite on it, and becomes the current runtime.
    Runtime(int width, int height, double frameRate, std::uint32_t background);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// The runtime of the running window or headless stage, null when none runs.
    static Runtime* current();

    Stage& stage() { return *_stage; }
    const std::shared_ptr<Sprite>& root() const { return _root; }

    /// Turns one input into stage events, each dispatch guarded.
    void deliver(const InputEvent& input);
    /// Fires the timers that are due at the clock's reading, then polls the asset libraries.
    void serviceTimers();
    /// Dispatches "enterFrame" on the stage.
    void enterFrame();

    /// Asks the loop to end with status after the current frame; the first request wins.
    void requestExit(int status);
    bool exitRequested() const { return _exitStatus.has_value(); }
    int exitStatus() const { return _exitStatus.value_or(0); }

private:
    void dispatchMouse(const char* type, const InputEvent& input, bool buttonDown);
    void dispatchKey(const char* type, int keyCode, int charCode, const InputEvent& input);
    void releaseHeld();

    std::shared_ptr<Stage> _stage;
    std::shared_ptr<Sprite> _root;
    std::vector<std::pair<int, int>> _heldKeys; // key code, char code; in pressing order
    std::set<int> _heldButtons;
    std::optional<int> _exitStatus;
};

} // namespace platform
