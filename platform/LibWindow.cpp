// The parts of Lib that run the application: the window, its event loop and frame pacing, and the
// handling of errors that escape event handlers.
#include "platform/Lib.h"

#include "platform/Audio.h"
#include "platform/DeviceEvents.h"
#include "platform/KeyMap.h"
#include "platform/Renderer.h"
#include "platform/Runtime.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

namespace platform {

namespace {

// Writes an error and the stack of the handler that let it through to standard error.
void reportToStderr(const std::string& message) {
    std::fprintf(stderr, "Error: %s\n", message.c_str());
    void* frames[64];
    int count = backtrace(frames, 64);
    if (count > 0) {
        std::fprintf(stderr, "Called from:\n");
        std::fflush(stderr);
        backtrace_symbols_fd(frames, count, STDERR_FILENO);
    }
    std::fflush(stderr);
}

void handleUncaught(std::string message) {
    Runtime* runtime = Runtime::current();
    if (runtime && runtime->stage().hasEventListener(Event::UNCAUGHT_ERROR)) {
        try {
            UncaughtErrorEvent event(message);
            runtime->stage().dispatchEvent(event);
            return;
        } catch (const std::exception& e) {
            message = std::string(e.what()) + " (while handling the error: " + message + ")";
        } catch (...) {
            message = "unknown error (while handling the error: " + message + ")";
        }
    }
    reportToStderr(message);
    if (runtime) runtime->requestExit(1);
}

bool hasDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

// A failure before the loop runs: a message box where someone can see it, standard error always.
void reportStartFailure(const std::string& message) {
    std::fprintf(stderr, "Error: %s\n", message.c_str());
    std::fflush(stderr);
    if (hasDisplay()) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", message.c_str(), nullptr);
}

InputEvent modifiersOf(InputEvent input) {
    SDL_Keymod mod = SDL_GetModState();
    input.altKey = (mod & KMOD_ALT) != 0;
    input.ctrlKey = (mod & KMOD_CTRL) != 0;
    input.shiftKey = (mod & KMOD_SHIFT) != 0;
    return input;
}

// Turns one SDL event into the runtime's input; returns false for events the stage does not hear.
bool translate(const SDL_Event& e, const Stage& stage, InputEvent& out) {
    InputEvent input;
    switch (e.type) {
    case SDL_MOUSEMOTION:
        input.kind = InputEvent::MOUSE_MOVE;
        input.x = e.motion.x;
        input.y = e.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.button < SDL_BUTTON_LEFT || e.button.button > SDL_BUTTON_RIGHT) return false;
        input.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MOUSE_DOWN : InputEvent::MOUSE_UP;
        input.x = e.button.x;
        input.y = e.button.y;
        input.button = e.button.button;
        break;
    case SDL_MOUSEWHEEL:
        input.kind = InputEvent::MOUSE_WHEEL;
        input.x = stage.stageMouseX();
        input.y = stage.stageMouseY();
        input.delta = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        input.kind = e.type == SDL_KEYDOWN ? InputEvent::KEY_DOWN : InputEvent::KEY_UP;
        input.keyCode = keyCodeFromSdl(e.key.keysym.sym);
        input.charCode = charCodeFromSdl(e.key.keysym.sym);
        if (input.keyCode == 0 && input.charCode == 0) return false;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: input.kind = InputEvent::FOCUS_GAINED; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: input.kind = InputEvent::FOCUS_LOST; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            input.kind = InputEvent::RESIZED;
            input.width = e.window.data1;
            input.height = e.window.data2;
            break;
        default: return false;
        }
        break;
    default: return false;
    }
    out = modifiersOf(input);
    return true;
}

// The SDL objects of the window, released in the right order whichever way create() leaves.
struct WindowResources {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool sdlStarted = false;
    ~WindowResources() {
        Stage::windowSizeRequest = nullptr;
        Stage::displayStateRequest = nullptr;
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
};

Uint32 windowFlagsOf(int flags) {
    Uint32 result = SDL_WINDOW_SHOWN;
    if (flags & WindowFlags::RESIZABLE) result |= SDL_WINDOW_RESIZABLE;
    if (flags & WindowFlags::BORDERLESS) result |= SDL_WINDOW_BORDERLESS;
    if (flags & WindowFlags::FULLSCREEN) result |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    return result;
}

SDL_Renderer* createRenderer(SDL_Window* window, int flags) {
    Uint32 vsync = (flags & WindowFlags::VSYNC) ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* renderer = nullptr;
    if (flags & WindowFlags::HARDWARE) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer;
}

int runLoop(Runtime& runtime, Renderer& renderer, SDL_Renderer* sdl, DeviceEvents& devices) {
    Stage& stage = runtime.stage();
    double next = Clock::now();
    while (!runtime.exitRequested()) {
        SDL_Event e;
        while (!runtime.exitRequested() && SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                // Closing is a last loss of focus: the game hears "deactivate" and saves.
                InputEvent lost;
                lost.kind = InputEvent::FOCUS_LOST;
                runtime.deliver(lost);
                runtime.requestExit(0);
                break;
            }
            // The window may have lost what it showed (uncovered, resized, textures lost): draw afresh.
            if (e.type == SDL_WINDOWEVENT || e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET)
                renderer.invalidate();
            InputEvent input;
            if (devices.translate(e, stage, input) || translate(e, stage, input)) runtime.deliver(input);
        }
        if (runtime.exitRequested()) break;
        runtime.serviceTimers();

        double period = 1000.0 / (stage.frameRate > 0 ? stage.frameRate : 60.0);
        double now = Clock::now();
        if (now + 0.5 < next) {
            // Sleep until the frame is due, waking early for input.
            SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>(next - now)));
            continue;
        }
        Audio::service(); // sound completions, before the frame's listeners run
        runtime.enterFrame();
        if (runtime.exitRequested()) break;
        // A frame that would look as the one on screen is neither drawn nor presented: an idle screen
        // costs its update only.
        if (renderer.renderStageIfChanged(stage)) SDL_RenderPresent(sdl);
        // After the present, so that what it readies for later frames never holds this one back.
        renderer.workAhead();
        next += period;
        if (next < Clock::now()) next = Clock::now() + period; // fell behind: do not race to catch up
    }
    return runtime.exitStatus();
}

} // namespace

void Lib::guard(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        handleUncaught(e.what());
    } catch (...) {
        handleUncaught("unknown error");
    }
}

std::shared_ptr<Sprite> Lib::current() {
    Runtime* runtime = Runtime::current();
    return runtime ? runtime->root() : nullptr;
}

Stage* Lib::stage() {
    Runtime* runtime = Runtime::current();
    return runtime ? &runtime->stage() : nullptr;
}

void Lib::exit(int status) {
    if (Runtime* runtime = Runtime::current()) runtime->requestExit(status);
}

int Lib::create(const std::function<void()>& onReady, int width, int height, double frameRate,
                std::uint32_t background, int flags, const std::string& title) {
    if (Runtime::current()) {
        reportStartFailure("A stage is already running.");
        return -1;
    }
    WindowResources sdl;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        reportStartFailure(std::string("Cannot start the video system: ") + SDL_GetError());
        return -1;
    }
    sdl.sdlStarted = true;
    sdl.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  windowFlagsOf(flags));
    if (!sdl.window) {
        reportStartFailure(std::string("Cannot open the window: ") + SDL_GetError());
        return -1;
    }
    sdl.renderer = createRenderer(sdl.window, flags);
    if (!sdl.renderer) {
        reportStartFailure(std::string("Cannot draw in the window: ") + SDL_GetError());
        return -1;
    }

    Runtime runtime(width, height, frameRate, background);
    DeviceEvents devices;
    runtime.setTouchScreen(DeviceEvents::hasTouchScreen());
    Renderer renderer(sdl.renderer);
    renderer.texturesAsDrawn = true;
    runtime.stage().partialQuadsExact = renderer.placesTexelsExactly();
    runtime.stage().resamplesTurnedTiles = !renderer.placesTexelsExactly();
    SDL_Window* window = sdl.window;
    Stage::windowSizeRequest = [window](int w, int h) { SDL_SetWindowSize(window, w, h); };
    Stage::displayStateRequest = [window](StageDisplayState state) {
        SDL_SetWindowFullscreen(window, state == StageDisplayState::NORMAL ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    };

    try {
        onReady();
    } catch (const std::exception& e) {
        reportStartFailure(e.what());
        return -1;
    } catch (...) {
        reportStartFailure("unknown error");
        return -1;
    }
    return runLoop(runtime, renderer, sdl.renderer, devices);
}

} // namespace platform
