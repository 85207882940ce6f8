// The game under test: the real application started on the headless stage with a fixed seed, in a
// storage folder of its own, with the scene's sounds replaced by recorders. Frames, the pointer, the
// board and the store have helpers of their own beside this one (Frames.h, Pointer.h, Board.h,
// StoredGame.h), and scenes made for tests are in TestScenes.h.
#pragma once

#include "Frames.h"
#include "SoundRecorder.h"

#include "app/ApplicationMain.h"
#include "app/Main.h"
#include "engine/Globals.h"
#include "engine/QRW.h"
#include "engine/Screen.h"
#include "game/Leaderboard.h"
#include "game/MainScene.h"
#include "platform/Headless.h"
#include "support/RecordingLeaderboard.h"
#include "support/Reset.h"
#include "support/StorageFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gametest {

/// The game started headless: 320 × 568 window, logical 1242 × 2208, seed 1234 unless a test asks for
/// another, the store in a fresh folder.
class GameFixture : public test::StorageFixture {
protected:
    static constexpr int SEED = 1234;

    /// Every static back to its first state in the middle of a test, as the program's next start finds
    /// them; the store stays where it is.
    static void resetStatics() {
        test::resetEverything();
        usePackage();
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

    std::vector<SoundCall> sounds;
    /// The leaderboard the game reports to once the application has started.
    std::shared_ptr<test::RecordingLeaderboard> leaderboard;
};

} // namespace gametest
