// The game under test: the real application started on the headless stage with a fixed seed, in a
// storage folder of its own, with the scene's sounds replaced by recorders. Helpers turn board cells and
// logical positions into the window coordinates that injected mouse events use, and run frames.
#pragma once

#include "app/ApplicationMain.h"
#include "app/GameCenter.h"
#include "app/Main.h"
#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/tweens/MultiVarTween.h"
#include "engine/utils/Data.h"
#include "engine/utils/Input.h"
#include "engine/utils/Sfx.h"
#include "game/Game.h"
#include "game/Leaderboard.h"
#include "game/MainScene.h"
#include "game/Piece.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "support/RecordingLeaderboard.h"
#include "support/StorageFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gametest {

/// One sound call as the recorders saw it.
struct SoundCall {
    std::string sound;
    std::string action; // "play" or "stop"
    double volume = 1;
    bool operator==(const SoundCall&) const = default;
};

/// A sound effect that plays nothing and writes down what it was asked to do.
class RecordingSfx : public quarrow::Sfx {
public:
    RecordingSfx(std::string name, std::vector<SoundCall>* log) : Sfx(std::string()), _name(std::move(name)), _log(log) {}
    void play(double volume = 1, double = 0, bool = false) override { _log->push_back({_name, "play", volume}); }
    bool stop() override {
        _log->push_back({_name, "stop", 1});
        return false;
    }

private:
    std::string _name;
    std::vector<SoundCall>* _log;
};

/// The game without drawing: for tests about play, whose frames then go a hundred times faster.
class UndrawnScene : public tessolin::MainScene {
public:
    void render() override {}
};

/// A game scene whose camera has already arrived at the board before its first frame, as it has once
/// the title's camera move ends there: the first pair slides in and the dots grow.
class ArrivedScene : public tessolin::MainScene {
public:
    void titleInit() override {
        MainScene::titleInit();
        // A move to the board that is already over: it ends in the first frame, where it arrives.
        cameraTween->tween(quarrow::QRW::screen, {{"x", 0}, {"y", 0}}, 1.2);
        cameraTween->set_percent(1);
        cameraIsAtTitle = false;
        quarrow::QRW::screen->set_x(0);
        quarrow::QRW::screen->set_y(0);
    }
};

/// The game started headless: 320 × 568 window, logical 1242 × 2208, seed 1234 unless a test asks for
/// another, the store in a fresh folder.
class GameFixture : public test::StorageFixture {
protected:
    static constexpr int SEED = 1234;
    static constexpr double FRAME_MS = 1000.0 / 60;

    void SetUp() override {
        StorageFixture::SetUp();
        resetEngineState();
    }
    void TearDown() override {
        platform::Headless::shutdown();
        resetEngineState();
        platform::Clock::useRealClock();
        StorageFixture::TearDown();
    }

    static void resetEngineState() {
        quarrow::QRW::reset();
        quarrow::Input::reset();
        quarrow::Data::reset();
        quarrow::Sfx::resetStatics();
        tessolin::resetGame();
        tessolin::GameCenter::reset();
    }

    /// Starts the application as the program does (catalogue, Main, splash) on the test clock; the
    /// game's board calls are recorded from then on.
    void startApplication(int seed = SEED, int windowWidth = 320, int windowHeight = 568) {
        quarrow::QRW::set_randomSeed(seed);
        platform::Headless::start(windowWidth, windowHeight, tessolin::ApplicationMain::onWindowReady);
        leaderboard = std::make_shared<test::RecordingLeaderboard>();
        tessolin::Leaderboard::use(leaderboard);
    }

    /// Starts the application and goes straight to a game scene (the splash is skipped): the scene
    /// is made by make, or is a plain MainScene. The first frame has run: both pieces are dealt. The
    /// window then shows the board, with no camera move made: play is tested as on the board screen.
    template <typename SceneType = tessolin::MainScene>
    std::shared_ptr<SceneType> startGame(int seed = SEED, std::function<std::shared_ptr<SceneType>()> make = nullptr) {
        auto scene = openGame<SceneType>(seed, std::move(make));
        quarrow::QRW::screen->set_x(0);
        quarrow::QRW::screen->set_y(0);
        return scene;
    }

    /// As startGame, but the window shows what the scene opens on: the tutorial on a first run, else
    /// the title.
    template <typename SceneType = tessolin::MainScene>
    std::shared_ptr<SceneType> openGame(int seed = SEED, std::function<std::shared_ptr<SceneType>()> make = nullptr) {
        startApplication(seed);
        recordSounds();
        auto scene = make ? make() : std::make_shared<SceneType>();
        quarrow::QRW::set_scene(scene);
        step();
        return scene;
    }

    /// The running game scene, reached through the engine.
    static std::shared_ptr<tessolin::MainScene> game() {
        return std::dynamic_pointer_cast<tessolin::MainScene>(quarrow::QRW::get_scene());
    }

    /// Replaces every sound of Main by a recorder.
    void recordSounds() {
        using tessolin::Main;
        auto make = [this](const char* name) { return std::make_shared<RecordingSfx>(name, &sounds); };
        Main::sfxClearPiece = make("clearPiece");
        Main::sfxClearPieceFinish = make("clearPieceFinish");
        Main::sfxClearPieceFinishSmall = make("clearPieceFinishSmall");
        Main::sfxReturnPiece = make("returnPiece");
        Main::sfxSetPiece = make("setPiece");
        Main::sfxButtonPress = make("buttonPress");
        Main::sfxHandGrab = make("handGrab");
        Main::sfxHandRelease = make("handRelease");
        Main::sfxFlip = make("flip");
        Main::sfxGameOver = make("gameOver");
        Main::theme = make("theme");
        Main::titleTheme = make("titleTheme");
        for (auto& sound : Main::pieceSounds) sound = make("pieceSound");
    }

    /// How often the recorders saw sound do action.
    int count(const std::string& sound, const std::string& action = "play") const {
        int n = 0;
        for (const SoundCall& call : sounds)
            if (call.sound == sound && call.action == action) ++n;
        return n;
    }

    /// Runs frames of 1/60 s.
    static void step(int frames = 1) { platform::Headless::step(frames, FRAME_MS); }
    /// Runs frames until seconds of game time have passed.
    static void wait(double seconds) { step(static_cast<int>(seconds * 60 + 0.999)); }

    /// The window x at which the game reads logical x (the middle of that logical pixel), wherever the
    /// camera shows the scene.
    static double windowX(double logicalX) {
        return (logicalX + 0.5) * 320.0 / tessolin::Main::WIDTH + (quarrow::QRW::screen ? quarrow::QRW::screen->get_x() : 0);
    }
    /// The window y at which the game reads logical y.
    static double windowY(double logicalY) {
        return (logicalY + 0.5) * 568.0 / tessolin::Main::HEIGHT + (quarrow::QRW::screen ? quarrow::QRW::screen->get_y() : 0);
    }

    static void mouseDown(double x, double y) { platform::Headless::mouseDown(windowX(x), windowY(y)); }
    static void mouseMove(double x, double y) { platform::Headless::mouseMove(windowX(x), windowY(y)); }
    static void mouseUp(double x, double y) { platform::Headless::mouseUp(windowX(x), windowY(y)); }
    /// A press and release within one frame, then that frame.
    static void tap(double x, double y) {
        platform::Headless::click(windowX(x), windowY(y));
        step();
    }

    /// Drags piece by its centre so that its top-left corner ends at (x, y), one frame per stage.
    static void drag(const tessolin::Piece& piece, double x, double y) {
        double grabX = piece.x + piece.width / 2.0;
        double grabY = piece.y + piece.height / 2.0;
        double offsetX = grabX - piece.x;
        double offsetY = grabY - piece.y;
        mouseDown(grabX, grabY);
        step();
        mouseMove(x + offsetX, y + offsetY);
        step();
        mouseUp(x + offsetX, y + offsetY);
        step();
    }

    /// The top-left corner of a board cell.
    static double cellX(const tessolin::MainScene& scene, int column) {
        return scene.gridOriginX + column * scene.cellWidth;
    }
    static double cellY(const tessolin::MainScene& scene, int row) {
        return scene.gridOriginY + row * scene.cellHeight;
    }

    /// Puts a played piece on a cell, as a restored game does; it stands there from the next frame on.
    static std::shared_ptr<tessolin::Piece> place(tessolin::MainScene& scene, int column, int row, bool vertical,
                                                  int first, int second) {
        auto piece = tessolin::Piece::create(cellX(scene, column), cellY(scene, row), vertical, first, second);
        piece->hasBeenPlayed = true;
        scene.add(piece);
        return piece;
    }

    /// Stores values for the next start: the deal list (dealing takes from its end) and other keys.
    static void storeDeck(const std::vector<int>& deck) {
        quarrow::Data::write("numberList", quarrow::Dynamic::Array(deck.begin(), deck.end()));
        quarrow::Data::save("save");
    }

    std::vector<SoundCall> sounds;
    /// The leaderboard the game reports to once the application has started.
    std::shared_ptr<test::RecordingLeaderboard> leaderboard;
};

} // namespace gametest
