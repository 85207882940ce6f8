// The headless harness: the window loop's runtime and renderer, driven frame by frame on the test clock
// and drawing with SDL's software renderer into an offscreen surface of the stage's size.
#include "platform/Headless.h"

#include "platform/Audio.h"
#include "platform/Lib.h"
#include "platform/Renderer.h"
#include "platform/Runtime.h"

#include <SDL.h>

#include <stdexcept>
#include <vector>

namespace platform {

namespace {

struct HeadlessState {
    std::unique_ptr<Runtime> runtime;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;
    std::vector<InputEvent> pending;
    bool rendered = false;
    FrameStats stats;
    // Steps leave the frame undrawn: tests look at pixels far less often than they step, so the
    // display list is drawn when pixels or draw statistics are asked for. Benchmarks of drawing set
    // renderEveryStep, which is kept across starts.
    bool frameBehind = false;
    bool renderEveryStep = false;
    bool countCoverage = true; // kept across starts too
    int largestTexture = 0;    // until shutdown
    // Runs of equal steps are counted from an anchor, so that sixty steps of 1000/60 ms read 1000 ms
    // instead of the 999.99… that adding them up would give.
    double anchorMs = 0;
    double runStepMs = -1;
    long runSteps = 0;
    double lastSetMs = 0;
};

HeadlessState& state() {
    static HeadlessState s;
    return s;
}

void advanceClock(double ms) {
    HeadlessState& s = state();
    if (ms != s.runStepMs || Clock::now() != s.lastSetMs) {
        s.anchorMs = Clock::now();
        s.runStepMs = ms;
        s.runSteps = 0;
    }
    ++s.runSteps;
    s.lastSetMs = s.anchorMs + static_cast<double>(s.runSteps) * ms;
    Clock::useTestClock(s.lastSetMs);
}

void dropTarget() {
    HeadlessState& s = state();
    s.renderer.reset(); // its textures belong to the SDL renderer
    if (s.sdl) SDL_DestroyRenderer(s.sdl);
    if (s.surface) SDL_FreeSurface(s.surface);
    s.sdl = nullptr;
    s.surface = nullptr;
    s.rendered = false;
}

void makeTarget(int width, int height) {
    HeadlessState& s = state();
    dropTarget();
    s.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s.surface)
        throw std::runtime_error(std::string("Cannot make the headless frame: ") + SDL_GetError());
    s.sdl = SDL_CreateSoftwareRenderer(s.surface);
    if (!s.sdl) {
        dropTarget();
        throw std::runtime_error(std::string("Cannot draw the headless frame: ") + SDL_GetError());
    }
    s.renderer = std::make_unique<Renderer>(s.sdl);
    s.renderer->texturesAsDrawn = true;
    s.renderer->countsCoverage = s.countCoverage;
    if (s.largestTexture > 0) s.renderer->largestTexture = s.largestTexture;
}

void renderFrame() {
    HeadlessState& s = state();
    Stage& stage = s.runtime->stage();
    if (!s.surface || s.surface->w != stage.stageWidth() || s.surface->h != stage.stageHeight()) {
        makeTarget(stage.stageWidth(), stage.stageHeight());
    }
    // The frame stays in the surface: one that would look the same need not be drawn again, unless every
    // step is to draw, for measuring what drawing costs.
    if (s.renderEveryStep)
        s.renderer->renderStage(stage);
    else
        s.renderer->renderStageIfChanged(stage);
    SDL_RenderFlush(s.sdl);
    s.stats = s.renderer->frameStats();
    s.rendered = true;
    s.frameBehind = false;
}

// Draws what the last step left when that frame was not drawn yet.
void catchUp() {
    HeadlessState& s = state();
    if (s.runtime && (s.frameBehind || !s.rendered)) renderFrame();
}

void inject(const InputEvent& input) {
    if (state().runtime) state().pending.push_back(input);
}

InputEvent mouseInput(InputEvent::Kind kind, double x, double y, int button = 1) {
    InputEvent input;
    input.kind = kind;
    input.x = x;
    input.y = y;
    input.button = button;
    return input;
}

InputEvent keyInput(InputEvent::Kind kind, int keyCode, int charCode) {
    InputEvent input;
    input.kind = kind;
    input.keyCode = keyCode;
    input.charCode = charCode;
    return input;
}

} // namespace

void Headless::start(int width, int height, const std::function<void()>& onReady, double frameRate,
                     std::uint32_t background) {
    shutdown();
    HeadlessState& s = state();
    Clock::useTestClock(0);
    s.runtime = std::make_unique<Runtime>(width, height, frameRate, background);
    s.runtime->stage().resamplesTurnedTiles = true; // the frames are SDL's software renderer's
    try {
        makeTarget(width, height);
        if (onReady) onReady();
    } catch (...) {
        shutdown();
        throw;
    }
}

void Headless::step(int frames, double stepMs) {
    HeadlessState& s = state();
    for (int i = 0; i < frames && running(); ++i) {
        Runtime& runtime = *s.runtime;
        double ms =
            stepMs >= 0 ? stepMs : 1000.0 / (runtime.stage().frameRate > 0 ? runtime.stage().frameRate : 60);
        advanceClock(ms);
        runtime.serviceTimers();
        // Input injected while these are delivered waits for the next frame.
        std::vector<InputEvent> events;
        events.swap(s.pending);
        for (const InputEvent& input : events)
            runtime.deliver(input);
        if (runtime.exitRequested()) break;
        Audio::service(); // sound completions, before the frame's listeners run
        runtime.enterFrame();
        if (runtime.exitRequested()) break;
        if (s.renderEveryStep) {
            renderFrame();
        } else {
            s.frameBehind = true;
        }
        // As the window's loop, after each frame, whether it was drawn or not.
        s.renderer->workAhead();
    }
}

void Headless::mouseMove(double x, double y) {
    inject(mouseInput(InputEvent::MOUSE_MOVE, x, y));
}

void Headless::mouseDown(double x, double y, int button) {
    inject(mouseInput(InputEvent::MOUSE_DOWN, x, y, button));
}

void Headless::mouseUp(double x, double y, int button) {
    inject(mouseInput(InputEvent::MOUSE_UP, x, y, button));
}

void Headless::click(double x, double y) {
    mouseDown(x, y);
    mouseUp(x, y);
}

void Headless::mouseWheel(double x, double y, int delta) {
    InputEvent input = mouseInput(InputEvent::MOUSE_WHEEL, x, y);
    input.delta = delta;
    inject(input);
}

void Headless::keyDown(int keyCode, int charCode) {
    inject(keyInput(InputEvent::KEY_DOWN, keyCode, charCode));
}

void Headless::keyUp(int keyCode, int charCode) {
    inject(keyInput(InputEvent::KEY_UP, keyCode, charCode));
}

void Headless::focus(bool gained) {
    InputEvent input;
    input.kind = gained ? InputEvent::FOCUS_GAINED : InputEvent::FOCUS_LOST;
    inject(input);
}

void Headless::resizeWindow(int width, int height) {
    InputEvent input;
    input.kind = InputEvent::RESIZED;
    input.width = width;
    input.height = height;
    inject(input);
}

void Headless::touchScreen(bool present) {
    if (state().runtime) state().runtime->setTouchScreen(present);
}

void Headless::touchBegin(int id, double x, double y) {
    inject(deviceInput(InputEvent::TOUCH_BEGIN, 0, id, x, y));
}

void Headless::touchMove(int id, double x, double y) {
    inject(deviceInput(InputEvent::TOUCH_MOVE, 0, id, x, y));
}

void Headless::touchEnd(int id, double x, double y) {
    inject(deviceInput(InputEvent::TOUCH_END, 0, id, x, y));
}

void Headless::joystickAdded(int device, const std::vector<double>& axes) {
    InputEvent input = deviceInput(InputEvent::JOYSTICK_ADDED, device, 0);
    input.axes = axes;
    inject(input);
}

void Headless::joystickRemoved(int device) {
    inject(deviceInput(InputEvent::JOYSTICK_REMOVED, device, 0));
}

void Headless::joystickAxis(int device, int axis, double value) {
    InputEvent input = deviceInput(InputEvent::JOYSTICK_AXIS, device, axis);
    input.value = value;
    inject(input);
}

void Headless::joystickButtonDown(int device, int button) {
    inject(deviceInput(InputEvent::JOYSTICK_BUTTON_DOWN, device, button));
}

void Headless::joystickButtonUp(int device, int button) {
    inject(deviceInput(InputEvent::JOYSTICK_BUTTON_UP, device, button));
}

void Headless::joystickHat(int device, int hat, double x, double y) {
    inject(deviceInput(InputEvent::JOYSTICK_HAT, device, hat, x, y));
}

void Headless::joystickBall(int device, int ball, double dx, double dy) {
    inject(deviceInput(InputEvent::JOYSTICK_BALL, device, ball, dx, dy));
}

std::shared_ptr<BitmapData> Headless::capture() {
    HeadlessState& s = state();
    if (!s.runtime) return nullptr;
    catchUp();
    auto frame = std::make_shared<BitmapData>(s.surface->w, s.surface->h, false, 0xFF000000);
    auto& pixels = frame->mutablePixels();
    if (SDL_RenderReadPixels(s.sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), s.surface->w * 4) !=
        0) {
        throw std::runtime_error(std::string("Cannot read the headless frame: ") + SDL_GetError());
    }
    for (auto& p : pixels)
        p |= 0xFF000000u; // the frame is opaque whatever the target's alpha says
    return frame;
}

bool Headless::savePNG(const std::string& path) {
    auto frame = capture();
    return frame && frame->savePNG(path);
}

int Headless::lastFrameDrawCalls() {
    if (state().frameBehind) catchUp();
    return state().stats.drawCalls;
}

FrameStats Headless::lastFrameStats() {
    if (state().frameBehind) catchUp();
    return state().stats;
}

void Headless::setRenderEveryStep(bool on) { state().renderEveryStep = on; }

void Headless::setCoverageCounted(bool on) {
    HeadlessState& s = state();
    s.countCoverage = on;
    if (s.renderer) s.renderer->countsCoverage = on;
}

void Headless::setLargestTexture(int side) {
    HeadlessState& s = state();
    s.largestTexture = side;
    if (s.renderer) s.renderer->largestTexture = side;
}

void Headless::shutdown() {
    HeadlessState& s = state();
    dropTarget();
    s.largestTexture = 0;
    s.runtime.reset();
    s.pending.clear();
    s.stats = FrameStats();
    s.frameBehind = false;
    s.runStepMs = -1;
    Clock::useRealClock();
}

void Headless::reset() {
    shutdown();
    state() = HeadlessState();
}

bool Headless::running() {
    return state().runtime && !state().runtime->exitRequested();
}

std::optional<int> Headless::exitStatus() {
    const auto& runtime = state().runtime;
    if (!runtime || !runtime->exitRequested()) return std::nullopt;
    return runtime->exitStatus();
}

} // namespace platform
