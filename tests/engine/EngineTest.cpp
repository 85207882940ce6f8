// The engine: two-phase start-up, the variable and fixed step, frame statistics, the scene stack and the
// switch at the start of an update, the order of one update step, pause, focus and resize.
#include "EngineTestSupport.h"

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/Tween.h"
#include "engine/Tweener.h"
#include "engine/debug/Console.h"
#include "engine/graphics/Text.h"
#include "engine/tweens/Alarm.h"
#include "engine/utils/Input.h"
#include "platform/Headless.h"
#include "platform/Stage.h"

#include <limits>

using namespace quarrow;
using namespace enginetest;

namespace {

// Opens the engine's protected state to the tests and records what the engine sees while init
// runs, so a test can tell whether the stage, input and frame loop were in place at start-up.
class TestEngine : public Engine {
public:
    using Engine::Engine;
    using Engine::_delta;
    using Engine::_frameLast;
    using Engine::_frameList;
    using Engine::_frameListSum;
    using Engine::_rate;
    using Engine::_scenes;
    using Engine::_skip;

    // Takes its readings at the moment init runs, then calls onInit so that a test can act from
    // inside init.
    void init() override {
        ++inits;
        stageAtInit = QRW::stage;
        inputEnabledAtInit = QRW::stage->hasEventListener(platform::KeyboardEvent::KEY_DOWN);
        windowWidthAtInit = QRW::windowWidth;
        enterFrameListenedAtInit = QRW::stage->hasEventListener(platform::Event::ENTER_FRAME);
        if (onInit) onInit();
    }
    void focusGained() override { log.push_back("engine.focusGained"); }
    void focusLost() override { log.push_back("engine.focusLost"); }
    void render() override {
        ++renders;
        Engine::render();
    }
    int inits = 0;
    int renders = 0;
    platform::Stage* stageAtInit = nullptr;
    int windowWidthAtInit = 0;
    // Starts true so that a false reading proves the frame listener was absent when init ran,
    // rather than never having been recorded.
    bool enterFrameListenedAtInit = true;
    // Starts false for the same reason: only a keyboard listener present at init turns it true.
    bool inputEnabledAtInit = false;
    std::function<void()> onInit;
    CallLog log;
};

/// A scene that logs what the engine does to it.
class SpyScene : public OpenScene {
public:
    SpyScene(CallLog* log, std::string label) : _log(log), _label(std::move(label)) {}
    void begin() override { note("begin"); }
    void end() override { note("end"); }
    void focusGained() override { note("focusGained"); }
    void focusLost() override { note("focusLost"); }
    void updateLists(bool shouldAdd = true) override {
        note(shouldAdd ? "updateLists" : "updateLists(false)");
        Scene::updateLists(shouldAdd);
    }
    void updateTweens() override {
        note("updateTweens");
        Scene::updateTweens();
    }
    void update() override {
        ++updates;
        note("update");
        Scene::update();
    }
    // Advances the test clock by renderMs before drawing, so each render takes exactly that many
    // milliseconds in the engine's frame statistics.
    void render() override {
        ++renders;
        if (renderMs > 0) platform::Clock::advance(renderMs);
        Scene::render();
    }
    int updates = 0;
    int renders = 0;
    double renderMs = 0;

private:
    // Entries read label, dot, hook, as in "a.begin"; with no log nothing is recorded.
    void note(const std::string& what) { if (_log) _log->push_back(_label + "." + what); }
    CallLog* _log;
    std::string _label;
};

class SpyTweener : public Tweener {
public:
    explicit SpyTweener(CallLog* log) : _log(log) {}
    void updateTweens() override {
        _log->push_back("global.updateTweens");
        Tweener::updateTweens();
    }

private:
    CallLog* _log;
};

// Logs its update so that the update order test can place the screen after the scene.
class SpyScreen : public Screen {
public:
    explicit SpyScreen(CallLog* log) : _log(log) {}
    void update() override {
        if (_log) _log->push_back("screen.update");
        Screen::update();
    }
    CallLog* _log;
};

// Counts updates and does nothing else, which shows whether the engine still runs the console in a
// paused frame.
class SpyConsole : public Console {
public:
    void update() override { ++updates; }
    int updates = 0;
};

/// A tween that never ends, so that its owner always has a tween.
std::shared_ptr<Tween> endless() { return std::make_shared<Alarm>(1e9); }

class EngineTest : public CleanEngineState {
protected:
    // Every test gets a headless 320 × 568 window, and attach takes its stage from it; this is why
    // 320 shows up as QRW::windowWidth.
    void SetUp() override {
        CleanEngineState::SetUp();
        platform::Headless::start(320, 568, nullptr);
    }
    void TearDown() override {
        engine.reset();
        CleanEngineState::TearDown();
    }
    // Builds the engine at 60 frames per second and attaches it; fixed set to true selects the
    // fixed step, driven by a timer instead of the frame listener.
    std::shared_ptr<TestEngine> start(int width = 1242, int height = 2208, bool fixed = false) {
        engine = std::make_shared<TestEngine>(width, height, 60, fixed);
        engine->attach();
        return engine;
    }
    // Moves the test clock first and then sends ENTER_FRAME, so the engine measures the frame
    // against the advanced clock.
    void enterFrame(double ms) {
        platform::Clock::advance(ms);
        platform::Event frame(platform::Event::ENTER_FRAME);
        QRW::stage->dispatchEvent(frame);
    }
    std::shared_ptr<SpyScene> spyScene(const std::string& label) { return std::make_shared<SpyScene>(&log, label); }

    std::shared_ptr<TestEngine> engine;
    CallLog log;
};

} // namespace

// Checks the two phases: construction only sets the globals, and attach runs init exactly once, on
// the stage, before the frame loop is installed.
TEST_F(EngineTest, ConstructionSetsTheGlobalsAndAttachingStartsTheEngine) {
    engine = std::make_shared<TestEngine>(1242, 2208);
    EXPECT_EQ(QRW::engine, engine.get());
    EXPECT_EQ(QRW::width, 1242);
    EXPECT_EQ(QRW::bounds, platform::Rectangle(0, 0, 1242, 2208));
    EXPECT_EQ(QRW::assignedFrameRate, 60);
    EXPECT_NE(QRW::screen, nullptr);
    EXPECT_NE(QRW::entity, nullptr);
    EXPECT_NE(QRW::randomSeed, 0) << "seeded automatically";
    EXPECT_EQ(engine->inits, 0) << "init waits for the stage";

    engine->attach();
    EXPECT_EQ(engine->inits, 1);
    EXPECT_EQ(engine->stageAtInit, platform::Lib::stage());
    EXPECT_EQ(engine->windowWidthAtInit, 320) << "the stage is set up before init";
    EXPECT_TRUE(engine->inputEnabledAtInit) << "input is enabled before init";
    EXPECT_FALSE(engine->enterFrameListenedAtInit) << "init runs before the frame loop is installed";
    EXPECT_TRUE(QRW::stage->hasEventListener(platform::Event::ENTER_FRAME));
    EXPECT_EQ(QRW::stage->frameRate, 60);
    // 320 window pixels over 1242 logical pixels gives a horizontal scale of about 0.258.
    EXPECT_DOUBLE_EQ(QRW::screen->get_scaleX(), 320.0 / 1242);
    EXPECT_EQ(QRW::width, 1242) << "the logical size survives the scale round trip";
    EXPECT_EQ(QRW::height, 2208);
    EXPECT_EQ(QRW::windowHeight, 568);

    // Three headless frames render three times but never run init again.
    platform::Headless::step(3);
    EXPECT_EQ(engine->inits, 1);
    EXPECT_EQ(engine->renders, 3);
}

TEST_F(EngineTest, AGivenSeedIsKept) {
    QRW::set_randomSeed(1234);
    start();
    EXPECT_EQ(QRW::randomSeed, 1234);
}

// A requested size of 0 × 0 takes the window's 320 × 568, so the full scale stays 1.
TEST_F(EngineTest, ZeroSizeTakesTheWindowSize) {
    start(0, 0);
    EXPECT_EQ(QRW::width, 320);
    EXPECT_EQ(QRW::height, 568);
    EXPECT_EQ(QRW::screen->get_fullScaleX(), 1);
}

// At 100 ms the elapsed time is capped at 0.0333 s, and the rate of 2 then doubles it to 0.0666;
// 10 ms is under the cap and becomes 0.01 × 2 = 0.02.
TEST_F(EngineTest, VariableStepElapsedIsCappedAndScaledByRate) {
    start();
    QRW::rate = 2;
    enterFrame(100);
    EXPECT_DOUBLE_EQ(QRW::elapsed, 0.0333 * 2);
    enterFrame(10);
    EXPECT_DOUBLE_EQ(QRW::elapsed, 0.01 * 2);
}

// Each case builds a fresh fixed-step engine on a clock at 0 and runs one timer tick. 15 ms is
// less than one 16.67 ms step, so nothing updates or renders. 40 ms runs two steps and keeps 40 −
// 33.33 = 6.67 ms. 1000 ms is first cut to the 100 ms cap, and the table subtracts its five steps
// from that.
TEST_F(EngineTest, FixedStepRunsWholeStepsAndCapsAStall) {
    const double rate = 1000.0 / 60;
    struct Case {
        double ms;
        int steps;
        double delta;
        int renders;
    };
    for (Case c : {Case{15, 0, 15, 0}, Case{40, 2, 40 - 2 * rate, 1},
                   Case{1000, 5, 100 - rate - rate - rate - rate - rate, 1}}) {
        QRW::reset();
        platform::Clock::useTestClock(0);
        start(1242, 2208, true);
        auto scene = spyScene("s");
        QRW::set_scene(scene);
        EXPECT_EQ(engine->_skip, 100) << "the cap is exactly 100 ms at 60 frames per second";
        platform::Clock::advance(c.ms);
        engine->onTimer();
        EXPECT_EQ(scene->updates, c.steps) << c.ms;
        EXPECT_DOUBLE_EQ(engine->_delta, c.delta) << c.ms;
        EXPECT_EQ(engine->renders, c.renders) << c.ms;
        if (c.steps > 0) {
            // Every fixed step reports one step's length in seconds, not the real time that has
            // passed.
            EXPECT_DOUBLE_EQ(QRW::elapsed, rate * 0.001);
        }
        if (c.ms == 1000) {
            EXPECT_LT(engine->_delta, engine->_rate) << "the remainder stays for the next tick";
        }
        // Dropping the engine here lets the next case build its own after QRW::reset.
        engine.reset();
    }
}

// With the fixed step no ENTER_FRAME listener is installed; six headless frames, each one step
// long, must give five or six updates.
TEST_F(EngineTest, FixedStepTimerDrivesTheEngine) {
    start(1242, 2208, true);
    auto scene = spyScene("s");
    QRW::set_scene(scene);
    EXPECT_FALSE(QRW::stage->hasEventListener(platform::Event::ENTER_FRAME));
    platform::Headless::step(6, 1000.0 / 60);
    EXPECT_GE(scene->updates, 5);
    EXPECT_LE(scene->updates, 6);
    EXPECT_EQ(QRW::elapsed, engine->_rate * 0.001);
}

TEST_F(EngineTest, FrameStatistics) {
    start();
    auto scene = spyScene("s");
    QRW::set_scene(scene);
    scene->renderMs = 5;
    platform::Clock::advance(1);
    engine->update();
    engine->render();
    // The clock moves 1 ms before update, but the first entry is 5, the render's own duration.
    EXPECT_EQ(engine->_frameList, (std::vector<int>{5})) << "the first frame is the first render's own time";
    // After ten more 5 ms renders the list holds ten entries summing to 50, and the frame rate is
    // 1000 / (50 / 10) = 200.
    for (int i = 0; i < 10; ++i) engine->render();
    EXPECT_EQ(engine->_frameList.size(), 10u);
    EXPECT_EQ(engine->_frameListSum, 50);
    EXPECT_DOUBLE_EQ(QRW::frameRate, 200);

    scene->renderMs = 0;
    // Ten renders of 0 ms push every 5 out of the list, so the sum becomes 0 and the frame rate
    // infinity.
    for (int i = 0; i < 10; ++i) engine->render();
    EXPECT_EQ(engine->_frameListSum, 0);
    EXPECT_EQ(QRW::frameRate, std::numeric_limits<double>::infinity());
}

TEST_F(EngineTest, SceneStackRequests) {
    start();
    std::shared_ptr<Scene> placeholder = engine->get_scene();
    auto a = spyScene("a");
    auto b = spyScene("b");

    // set_scene only queues: the request replaces the top of the stack, and the placeholder stays
    // current until the next update.
    EXPECT_EQ(engine->set_scene(a), placeholder) << "the scene still current is returned";
    EXPECT_EQ(engine->_scenes, (std::vector<std::shared_ptr<Scene>>{a}));
    EXPECT_EQ(engine->set_scene(b), placeholder);
    EXPECT_EQ(engine->_scenes, (std::vector<std::shared_ptr<Scene>>{b})) << "a pending top is replaced";
    EXPECT_EQ(engine->get_scene(), placeholder);
    engine->update();
    EXPECT_EQ(engine->get_scene(), b);
    EXPECT_EQ(engine->set_scene(b), b) << "the current scene: nothing to do";
    EXPECT_EQ(engine->_scenes, (std::vector<std::shared_ptr<Scene>>{b}));

    // Asking for the current scene while a switch is pending leaves the switch alone.
    engine->set_scene(a);
    // b is already current, so the call returns it and leaves the pending a on the stack.
    EXPECT_EQ(engine->set_scene(b), b);
    EXPECT_EQ(engine->_scenes, (std::vector<std::shared_ptr<Scene>>{a}));
    engine->update();
    EXPECT_EQ(engine->get_scene(), a);
    EXPECT_EQ(a->updates, 1);

    // A push followed by a pop leaves the stack as it was, so the next update still finds a on
    // top.
    engine->pushScene(b);
    EXPECT_EQ(engine->popScene(), b);
    engine->update();
    EXPECT_EQ(engine->get_scene(), a) << "push then pop switches nothing";
    // On an empty stack popScene returns nullptr.
    engine->_scenes.clear();
    EXPECT_EQ(engine->popScene(), nullptr);
}

// Each null request throws and leaves the stack, and the switch that follows from it, unchanged.
TEST_F(EngineTest, NullScenesAreRefused) {
    start();
    auto a = spyScene("a");
    engine->set_scene(a);
    EXPECT_THROW(engine->set_scene(nullptr), std::invalid_argument);
    EXPECT_THROW(engine->pushScene(nullptr), std::invalid_argument);
    EXPECT_THROW(QRW::set_scene(nullptr), std::invalid_argument);
    EXPECT_EQ(engine->_scenes, (std::vector<std::shared_ptr<Scene>>{a}));
    engine->update();
    EXPECT_EQ(engine->get_scene(), a);
}

TEST_F(EngineTest, SwitchHappensAtTheStartOfTheNextUpdateInOrder) {
    start();
    auto a = spyScene("a");
    auto b = spyScene("b");
    QRW::set_scene(a);
    engine->update();
    EXPECT_EQ(QRW::get_scene(), a);
    log.clear();

    EXPECT_EQ(QRW::set_scene(b), a);
    EXPECT_TRUE(log.empty()) << "a request changes nothing at once";
    engine->update();
    // Within one update the old scene flushes its lists, ends and flushes again; the new scene
    // then flushes, begins and flushes before its first update. Only the first six entries are
    // compared.
    EXPECT_EQ((CallLog{log.begin(), log.begin() + 6}),
              (CallLog{"a.updateLists", "a.end", "a.updateLists", "b.updateLists", "b.begin", "b.updateLists"}));
    EXPECT_EQ(a->updates, 1);
    EXPECT_EQ(b->updates, 1);
    // The old scene's sprite leaves the engine and the new scene's sprite becomes its child.
    EXPECT_FALSE(engine->contains(a->sprite.get()));
    EXPECT_EQ(b->sprite->parent(), engine.get());
    EXPECT_EQ(QRW::camera, b->camera) << "the global camera is the scene's own object";
}

TEST_F(EngineTest, UpdateOrderWithinOneStep) {
    // The spy screen and tweener are installed before start so that the engine drives them.
    QRW::screen = std::make_shared<SpyScreen>(&log);
    auto tweener = std::make_shared<SpyTweener>(&log);
    // An endless tween gives the global tweener, and the scene below, a tween at every update of
    // the test.
    tweener->addTween(endless(), true);
    QRW::tweener = tweener;
    start();
    auto s = spyScene("s");
    s->addTween(endless(), true);
    QRW::set_scene(s);
    // The first update performs the switch; clearing the log afterwards leaves one steady step to
    // compare.
    engine->update();
    log.clear();
    engine->update();
    EXPECT_EQ(log, (CallLog{"s.updateLists", "global.updateTweens", "s.updateTweens", "s.update",
                            "s.updateLists(false)", "screen.update"}));

    log.clear();
    // With both marked inactive, their tween and update calls drop out, while the list flushes and
    // the screen update still run.
    s->active = false;
    tweener->active = false;
    engine->update();
    EXPECT_EQ(log, (CallLog{"s.updateLists", "s.updateLists(false)", "screen.update"}))
        << "inactive tweeners and scenes are skipped";
}

// For each setting the old scene gets an endless tween, becomes current and is then replaced; its
// tween survives the switch only when autoClear is false.
TEST_F(EngineTest, AutoClearDecidesWhetherTheOldScenesTweensSurvive) {
    start();
    for (bool autoClear : {true, false}) {
        auto old = spyScene("old");
        old->autoClear = autoClear;
        old->addTween(endless(), true);
        engine->set_scene(old);
        engine->update();
        engine->set_scene(spyScene("next"));
        engine->update();
        EXPECT_EQ(old->get_hasTween(), !autoClear) << autoClear;
    }
}

TEST_F(EngineTest, APausedFrameSkipsUpdateAndRenderButNotConsoleAndInput) {
    start();
    auto s = spyScene("s");
    QRW::set_scene(s);
    enterFrame(16);
    auto console = std::make_shared<SpyConsole>();
    QRW::_console = console;
    engine->paused = true;
    int updates = s->updates;
    int renders = engine->renders;
    // The press sets a per-frame flag, which the paused frame below must still reset.
    Input::onMouseDown(platform::MouseEvent(platform::MouseEvent::MOUSE_DOWN));
    EXPECT_TRUE(Input::mousePressed);
    enterFrame(16);
    EXPECT_EQ(s->updates, updates);
    EXPECT_EQ(engine->renders, renders);
    EXPECT_EQ(console->updates, 1);
    EXPECT_FALSE(Input::mousePressed) << "the per-frame input flags are reset in a paused frame too";
    // The engine records the paused frame's time as its last frame time.
    EXPECT_EQ(engine->_frameLast, platform::Lib::getTimer()) << "the frame clock follows the paused frame";
    engine->paused = false;
    enterFrame(16);
    EXPECT_EQ(s->updates, updates + 1);
    EXPECT_EQ(console->updates, 2);
}

TEST_F(EngineTest, FocusEventsReachTheEngineAndTheCurrentScene) {
    start();
    auto s = spyScene("s");
    QRW::set_scene(s);
    engine->update();
    log.clear();
    // ACTIVATE and DEACTIVATE on the stage set QRW::focused and reach the engine and then the
    // current scene, in that order.
    platform::Event activate(platform::Event::ACTIVATE);
    QRW::stage->dispatchEvent(activate);
    EXPECT_TRUE(QRW::focused);
    platform::Event deactivate(platform::Event::DEACTIVATE);
    QRW::stage->dispatchEvent(deactivate);
    EXPECT_FALSE(QRW::focused);
    EXPECT_EQ(engine->log, (CallLog{"engine.focusGained", "engine.focusLost"}));
    EXPECT_EQ(log, (CallLog{"s.focusGained", "s.focusLost"}));
}

// Doubling the window gives a full scale of 640 / 1242 ≈ 0.515, while the logical size stays 1242
// × 2208.
TEST_F(EngineTest, WindowResizeRescalesAndKeepsTheLogicalSize) {
    start();
    QRW::stage->onWindowResized(640, 1136);
    EXPECT_EQ(QRW::windowWidth, 640);
    EXPECT_DOUBLE_EQ(QRW::screen->get_fullScaleX(), 640.0 / 1242);
    EXPECT_EQ(QRW::width, 1242);
    EXPECT_EQ(QRW::height, 2208);
}

TEST_F(EngineTest, AnEmptyWindowIsIgnored) {
    // A stage of no size (a minimised window) must not divide the logical size away.
    auto stage = std::make_shared<platform::Stage>(0, 0, 0);
    // Attaching to an explicit 0 × 0 stage still runs init, but the scale stays 1 and the logical
    // size whole, even after a render.
    engine = std::make_shared<TestEngine>(1242, 2208);
    engine->attach(*stage);
    EXPECT_EQ(engine->inits, 1);
    EXPECT_EQ(QRW::width, 1242);
    EXPECT_EQ(QRW::height, 2208);
    EXPECT_EQ(QRW::screen->get_fullScaleX(), 1);
    engine->render();
    EXPECT_EQ(QRW::width, 1242);
    engine.reset();
}

// A scene set during init is only queued; the first headless frame switches to it, then updates
// and renders it once.
TEST_F(EngineTest, ASceneSetInInitBecomesCurrentAtTheFirstUpdate) {
    auto first = spyScene("first");
    engine = std::make_shared<TestEngine>(1242, 2208);
    engine->onInit = [&] { QRW::set_scene(first); };
    engine->attach();
    EXPECT_NE(QRW::get_scene(), first);
    platform::Headless::step();
    EXPECT_EQ(QRW::get_scene(), first);
    EXPECT_EQ(first->updates, 1);
    EXPECT_EQ(first->renders, 1);
}

TEST_F(EngineTest, SoftwareModeDrawsIntoTheScreenBuffer) {
    // In BUFFER mode the engine holds the screen's sprite and a QRW::buffer as wide as the 32
    // logical pixels, and a graphic with blit set draws into that buffer once per frame.
    engine = std::make_shared<TestEngine>(32, 16, 60, false, RenderMode::BUFFER);
    engine->attach();
    EXPECT_TRUE(engine->contains(QRW::screen->sprite().get()));
    ASSERT_NE(QRW::buffer, nullptr);
    auto s = spyScene("s");
    auto graphic = std::make_shared<SpyGraphic>();
    graphic->blit = true;
    s->add(std::make_shared<Entity>(0, 0, graphic));
    QRW::set_scene(s);
    platform::Headless::step(2);
    EXPECT_EQ(graphic->renders, 2);
    EXPECT_EQ(graphic->lastTarget, QRW::buffer.get());
    EXPECT_EQ(QRW::buffer->width(), 32);
}

namespace {
/// A scene that notes how many texts' pictures drawn ahead are kept while it updates.
class KeptPicturesScene : public Scene {
public:
    void update() override {
        Scene::update();
        keptWhileUpdating.push_back(QRW::keptTextPictures.size());
    }
    std::vector<std::size_t> keptWhileUpdating;
};
} // namespace

TEST_F(EngineTest, TextPicturesDrawnAheadLastUntilTheNextScenesFirstFrameIsOver) {
    start();
    auto first = std::make_shared<KeptPicturesScene>();
    auto next = std::make_shared<KeptPicturesScene>();
    engine->set_scene(first);
    engine->update();
    // One picture is kept while the first scene runs; a further update of the same scene keeps it.
    QRW::keptTextPictures.emplace_back();
    engine->update();
    EXPECT_EQ(QRW::keptTextPictures.size(), 1u) << "the scene that drew it goes on";
    std::vector<std::string> traces;
    // The trace sink is swapped only for the switching update and restored right after, so later
    // code sees the previous sink again.
    platform::TraceSink previous = platform::setTraceSink(
        [&](const char*, int, const std::string& message) { traces.push_back(message); });
    engine->set_scene(next);
    engine->update();
    platform::setTraceSink(previous);
    // The next scene's first update still sees the picture; afterwards it is dropped, and the
    // count not used is traced.
    EXPECT_EQ(next->keptWhileUpdating, (std::vector<std::size_t>{1})) << "the next scene's first frame has it";
    EXPECT_TRUE(QRW::keptTextPictures.empty());
    EXPECT_EQ(traces, (std::vector<std::string>{"1 text pictures drawn ahead were not used by the next scene."}));
}
