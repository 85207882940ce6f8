/*
 * Runs the game loop. The constructor fills the engine-wide QRW state, and onStage sets the stage
 * up once and starts either the fixed-step timer or the enterFrame listener. Each frame then calls
 * update, which applies a pending scene switch through checkScene before tweens and the scene's
 * update, and render, which draws the current scene and keeps an average frame rate. Scene changes
 * are only requests on _scenes until checkScene runs.
 */
#include "engine/Engine.h"

#include "engine/Entity.h"
#include "engine/QRW.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Tweener.h"
#include "engine/debug/Console.h"
#include "engine/graphics/Draw.h"
#include "engine/graphics/Text.h"
#include "engine/utils/Input.h"
#include "engine/utils/MathUtil.h"
#include "platform/Lib.h"
#include "platform/Stage.h"

#include <stdexcept>

namespace quarrow {

namespace {
// Number of recent frame durations averaged for QRW::frameRate; render drops the oldest once the
// list holds one more.
constexpr std::size_t FRAME_SAMPLES = 10;

double now() { return platform::Lib::getTimer(); }
} // namespace

Engine::Engine(int width, int height, double frameRate, bool fixed, RenderMode renderMode)
    : _scene(std::make_shared<Scene>()) {
    QRW::bounds = platform::Rectangle(0, 0, width, height);
    QRW::assignedFrameRate = frameRate;
    QRW::height = height;
    QRW::fixed = fixed;
    QRW::engine = this;
    QRW::width = width;
    // The storage is set directly so that the screen is made or re-initialised once.
    QRW::renderMode = renderMode;
    if (!QRW::screen) QRW::screen = std::make_shared<Screen>();
    else QRW::screen->init();
    // A seed of 0 counts as unset, so a fresh one is drawn; a seed set beforehand is kept.
    if (QRW::randomSeed == 0) random::randomizeSeed();
    QRW::entity = std::make_shared<Entity>();
    QRW::set_time(platform::Lib::timeStamp());
    _frameList.reserve(FRAME_SAMPLES + 1);
    // Start-up waits for the stage; the listener id is kept so onStage can remove it and run only
    // once.
    _addedListener = addEventListener(platform::Event::ADDED_TO_STAGE, [this](platform::Event& e) { onStage(e); });
}

Engine::~Engine() {
    // The timer's callback captures this, so it is stopped before the engine goes.
    if (_timer) _timer->stop();
    if (QRW::engine == this) QRW::engine = nullptr;
}

void Engine::attach() {
    std::shared_ptr<platform::Sprite> root = platform::Lib::current();
    if (!root) throw std::runtime_error("The engine needs a stage: the window does not exist yet.");
    attach(*root);
}

void Engine::attach(platform::DisplayObjectContainer& parent) { parent.addChild(shared_from_this()); }

void Engine::onStage(platform::Event&) {
    removeEventListener(platform::Event::ADDED_TO_STAGE, _addedListener);
    QRW::stage = stage();
    // The stage and input are ready before init. This checkScene applies a scene pushed before
    // attach; scenes set in init switch in at the first update.
    setStageProperties();
    Input::enable();
    checkScene();
    Draw::init();
    init();
    // Milliseconds per fixed step, e.g. 60 fps gives 16.67.
    _rate = 1000 / QRW::assignedFrameRate;
    if (QRW::fixed) {
        // Cap of unstepped time: 16.67 × 6 = 100 ms at 60 fps with the default skip of 5.
        _skip = _rate * (maxFrameSkip + 1);
        _last = _prev = now();
        _timer = std::make_shared<platform::Timer>(tickRate);
        _timer->addEventListener(platform::TimerEvent::TIMER, [this](platform::Event&) { onTimer(); });
        _timer->start();
    } else {
        _last = now();
        // The platform sends "enterFrame" to the stage; the engine hears it there, weakly held like the
        // stage's other listeners.
        std::weak_ptr<platform::DisplayObject> weak = weak_from_this();
        QRW::stage->addEventListener(platform::Event::ENTER_FRAME, [weak](platform::Event& e) {
            if (auto self = weak.lock()) static_cast<Engine&>(*self).onEnterFrame(e);
        });
    }
}

void Engine::setStageProperties() {
    platform::Stage* stage = QRW::stage;
    if (!stage) return;
    stage->frameRate = QRW::assignedFrameRate;
    stage->align = platform::StageAlign::TOP_LEFT;
    stage->quality = platform::StageQuality::HIGH;
    stage->scaleMode = platform::StageScaleMode::NO_SCALE;
    stage->set_displayState(platform::StageDisplayState::NORMAL);
    QRW::windowWidth = stage->stageWidth();
    QRW::windowHeight = stage->stageHeight();
    resize();
    // The stage may outlive the engine, so its listeners reach the engine through a weak reference.
    std::weak_ptr<platform::DisplayObject> weak = weak_from_this();
    auto withEngine = [weak](auto action) {
        return [weak, action](platform::Event&) {
            if (auto self = weak.lock()) action(static_cast<Engine&>(*self));
        };
    };
    stage->addEventListener(platform::Event::RESIZE, withEngine([](Engine& engine) { engine.resize(); }));
    stage->addEventListener(platform::Event::ACTIVATE, withEngine([](Engine& engine) {
                                QRW::focused = true;
                                engine.focusGained();
                                engine._scene->focusGained();
                            }));
    stage->addEventListener(platform::Event::DEACTIVATE, withEngine([](Engine& engine) {
                                QRW::focused = false;
                                engine.focusLost();
                                engine._scene->focusLost();
                            }));
}

void Engine::resize() {
    platform::Stage* stage = QRW::stage;
    if (!stage) return;
    int stageWidth = stage->stageWidth();
    int stageHeight = stage->stageHeight();
    // A minimised or empty window has no size to scale to: keep the previous scale and logical size.
    if (stageWidth <= 0 || stageHeight <= 0) return;
    // A width or height of 0 from the constructor takes the first non-empty window size, making
    // the first scale 1.
    if (QRW::width == 0) QRW::width = stageWidth;
    if (QRW::height == 0) QRW::height = stageHeight;
    QRW::windowWidth = stageWidth;
    QRW::windowHeight = stageHeight;
    // The screen stretches the logical size to the window, e.g. 640 logical pixels in a 1280
    // window give scale 2.
    QRW::screen->set_scaleX(static_cast<double>(stageWidth) / QRW::width);
    QRW::screen->set_scaleY(static_cast<double>(stageHeight) / QRW::height);
    QRW::resize(stageWidth, stageHeight);
}

void Engine::onEnterFrame(platform::Event&) {
    double t = now();
    _gameTime = _time = t;
    QRW::_systemTime = t - _systemTime;
    _updateTime = _time;
    // Seconds since the last frame, capped so a stall is not one huge step. For example, 50 ms
    // gives 0.05, which is cut to 0.0333 and then scaled by QRW::rate.
    double e = (_time - _last) / 1000;
    if (e > maxElapsed) e = maxElapsed;
    QRW::elapsed = e * QRW::rate;
    _last = _time;
    if (!paused) update();
    if (QRW::consoleEnabled()) QRW::_console->update();
    Input::update();
    t = now();
    _renderTime = _time = t;
    QRW::_updateTime = t - _updateTime;
    // Paused frames skip rendering but move _frameLast on, so the pause is not averaged in as one
    // long frame.
    if (paused) _frameLast = _time;
    else render();
    t = now();
    _systemTime = _time = t;
    QRW::_renderTime = t - _renderTime;
    QRW::_gameTime = _time - _gameTime;
}

void Engine::onTimer() {
    _time = now();
    _delta += _time - _last;
    _last = _time;
    // Less than a whole step has built up, so this tick waits for a later one and keeps _delta.
    if (_rate > _delta) return;
    _gameTime = _time;
    QRW::_systemTime = _time - _systemTime;
    // Time over the cap is dropped, so one tick runs at most maxFrameSkip + 1 steps.
    if (_delta > _skip) _delta = _skip;
    while (_delta >= _rate) {
        // Every fixed step gets the same elapsed, e.g. 16.67 ms × rate 1 × 0.001 = 0.01667
        // seconds.
        QRW::elapsed = _rate * QRW::rate * 0.001;
        _updateTime = _time;
        _delta -= _rate;
        _prev = _time;
        if (!paused) update();
        if (QRW::consoleEnabled()) QRW::_console->update();
        Input::update();
        _time = now();
        QRW::_updateTime = _time - _updateTime;
    }
    _renderTime = _time;
    if (!paused) render();
    _time = now();
    _systemTime = _time;
    QRW::_renderTime = _time - _renderTime;
    QRW::_gameTime = _time - _gameTime;
}

void Engine::update() {
    _scene->updateLists();
    const std::shared_ptr<Scene> before = _scene;
    checkScene();
    std::shared_ptr<Scene> scene = _scene;
    if (QRW::tweener && QRW::tweener->active && QRW::tweener->get_hasTween()) QRW::tweener->updateTweens();
    if (scene->active) {
        if (scene->get_hasTween()) scene->updateTweens();
        scene->update();
    }
    scene->updateLists(false);
    // Texts' pictures drawn ahead are for the scene that comes next, which has built what it shows now.
    // One left was drawn for a text the scene does not make (or not alike): work for nothing.
    if (scene != before && !QRW::keptTextPictures.empty()) {
        PLATFORM_TRACE(std::to_string(QRW::keptTextPictures.size()) +
                       " text pictures drawn ahead were not used by the next scene.");
        QRW::keptTextPictures.clear();
    }
    if (QRW::screen) QRW::screen->update();
}

void Engine::checkScene() {
    // Nothing happens with an empty stack or when the top is already current. The current scene
    // stays even after popScene empties the stack.
    if (!_scene || _scenes.empty() || _scenes.back() == _scene) return;
    std::shared_ptr<Scene> old = _scene;
    std::shared_ptr<Scene> next = _scenes.back();
    // The old scene ends and settles its lists, its tweens are cleared when autoClear is set, and
    // its sprite leaves the display list. The next scene's sprite and camera take over before
    // begin. Lists update on both sides of begin, so what begin adds is in place for the first
    // update.
    old->end();
    old->updateLists();
    if (old->autoClear && old->get_hasTween()) old->clearTweens();
    if (contains(old->sprite.get())) removeChild(old->sprite.get());
    _scene = next;
    addChild(next->sprite);
    QRW::camera = next->camera;
    next->updateLists();
    next->begin();
    next->updateLists();
}

void Engine::pushScene(std::shared_ptr<Scene> value) {
    if (!value) throw std::invalid_argument("Scene must not be null.");
    _scenes.push_back(std::move(value));
}

std::shared_ptr<Scene> Engine::popScene() {
    if (_scenes.empty()) return nullptr;
    std::shared_ptr<Scene> top = std::move(_scenes.back());
    _scenes.pop_back();
    return top;
}

std::shared_ptr<Scene> Engine::set_scene(std::shared_ptr<Scene> value) {
    if (!value) throw std::invalid_argument("Scene must not be null.");
    // Asking for the scene already shown is no request: a switch already asked for still happens.
    if (value == _scene) return _scene;
    if (!_scenes.empty()) _scenes.pop_back();
    _scenes.push_back(std::move(value));
    return _scene;
}

void Engine::render() {
    if (QRW::screen && QRW::screen->needsResize) QRW::resize(QRW::windowWidth, QRW::windowHeight);
    double t = now();
    // The first frame measures from now, giving a duration near zero rather than the time since
    // start-up.
    if (_frameLast == 0) _frameLast = t;
    bool buffered = QRW::renderMode == RenderMode::BUFFER && QRW::screen;
    if (buffered) {
        QRW::screen->swap();
        QRW::screen->refresh();
    }
    Draw::resetTarget();
    if (_scene->visible) _scene->render();
    if (buffered) QRW::screen->redraw();
    double t2 = now();
    int d = toInt(t2 - _frameLast);
    _frameList.push_back(d);
    _frameListSum += d;
    if (_frameList.size() > FRAME_SAMPLES) {
        _frameListSum -= _frameList.front();
        _frameList.erase(_frameList.begin());
    }
    // Frames per second from the average duration: ten frames summing 167 ms average 16.7 ms,
    // giving about 60.
    QRW::frameRate = 1000 / (static_cast<double>(_frameListSum) / static_cast<double>(_frameList.size()));
    _frameLast = t2;
}

} // namespace quarrow
