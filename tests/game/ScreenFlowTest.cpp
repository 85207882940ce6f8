// The screens around the board, played through the mouse: the first run's tutorial and the title, the
// title's buttons and switches with the settings they store, new game and resume, pause and its return,
// the game-over panel with retry and quit, camera moves, and the palette button's recolouring.
#include "Board.h"
#include "Frames.h"
#include "GameFixture.h"
#include "Pointer.h"
#include "TestScenes.h"

#include "app/Main.h"
#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/Text.h"
#include "engine/tweens/NumTween.h"
#include "engine/utils/Data.h"
#include "engine/utils/Dynamic.h"
#include "engine/utils/Ease.h"
#include "engine/utils/Sfx.h"
#include "game/Button.h"
#include "game/MainScene.h"
#include "game/Piece.h"
#include "platform/Headless.h"

#include <cmath>

using namespace gametest;
using quarrow::Data;
using quarrow::Dynamic;
using quarrow::DynamicObject;
using quarrow::QRW;
using tessolin::Button;
using tessolin::Main;
using tessolin::MainScene;
using tessolin::Piece;

namespace {

// A tap in the middle of the tutorial, which lies one screen right of and above the title.
constexpr double TUTORIAL_X = 1863;
constexpr double TUTORIAL_Y = -1104;

// Helpers shared by the tests. Settings are put in the "save" store before the game opens, read
// back from disk afterwards, and buttons are pressed at their centres. The camera is read through
// QRW::screen, which the tests expect at (0, 568) on the title, at (0, 0) on the board and at
// (-320, 568) on the tutorial.
class ScreenFlowTest : public GameFixture {
protected:
    /// Stores values for the next start, then saves the store.
    static void store(const std::vector<std::pair<std::string, Dynamic>>& values) {
        // Writes every pair in order and then saves once. A failed save stops only this helper, as
        // gtest's ASSERT does in a subroutine; the calling test still runs on, with the store
        // unsaved.
        for (const auto& [key, value] : values)
            Data::write(key, value);
        ASSERT_TRUE(Data::save("save"));
    }
    /// A stored game in progress: two placed pieces and a score.
    static Dynamic::Array storedPieces() {
        // One vertical piece at x 81 and one horizontal piece at x 261, both on row y 519. The
        // resume tests count these two as placed pieces after the game is restored.
        return Dynamic::Array{
            DynamicObject{{"x", 81.0}, {"y", 519.0}, {"vert", true}, {"first", 2}, {"second", 5}},
            DynamicObject{{"x", 261.0}, {"y", 519.0}, {"vert", false}, {"first", 6}, {"second", 8}}};
    }
    /// The value on disk: the store read back from its file.
    static Dynamic onDisk(const std::string& key) {
        // Loads the file before reading, so checks made right after a click show whether the scene
        // saved at once. For example, hasSeenTutorial is false after two tutorial pages and true
        // after the third.
        Data::load("save");
        return Data::read(key);
    }
    /// Opens the game at the title (tutorial seen) and lets the fade-in end.
    std::shared_ptr<MainScene> openAtTitle(const std::vector<std::pair<std::string, Dynamic>>& values = {}) {
        // Copies the caller's values and appends the tutorial flag last, so it is written after
        // them. The title then opens instead of the first-run tutorial.
        auto all = values;
        all.push_back({"hasSeenTutorial", true});
        store(all);
        auto scene = openGame();
        // The half second lets the fade-in end. Clicks on switches during the fade-in change
        // nothing (see the fade-in test), so later clicks rely on this wait.
        wait(0.5);
        return scene;
    }
    /// A click on a button: pressed and released over its centre within one frame.
    static void click(const Button& button) { tap(button.x, button.y); }
    static int screenX() { return QRW::screen->get_x(); }
    static int screenY() { return QRW::screen->get_y(); }
    // Counts only pieces marked hasBeenPlayed, so a pair still waiting to be placed, such as the
    // one that slides in at the start, is left out of the count.
    static int placedCount(const MainScene& scene) {
        std::vector<Piece*> pieces;
        scene.getClass(pieces);
        int placed = 0;
        for (Piece* piece : pieces)
            if (piece->hasBeenPlayed) ++placed;
        return placed;
    }
};

TEST_F(ScreenFlowTest, AFirstRunOpensOnTheTutorialWhoseThreePagesLeadToTheTitle) {
    auto scene = openGame();
    // A first run puts the camera on the tutorial at once; cameraPercent stays NaN because no move
    // has been started.
    EXPECT_EQ(screenX(), -320) << "the tutorial, shown without a move";
    EXPECT_EQ(screenY(), 568);
    EXPECT_TRUE(std::isnan(scene->cameraPercent()));
    EXPECT_EQ(scene->tutorialFrame, 0);
    EXPECT_EQ(scene->tutorialText->get_text(), "place consecutive\nnumbers next\nto each other");
    EXPECT_EQ(count("titleTheme"), 0);

    platform::Headless::click(0, 300); // the left edge reads as x = 1242 exactly: not on the tutorial
    step();
    EXPECT_EQ(scene->tutorialFrame, 0);
    EXPECT_EQ(count("buttonPress"), 0);

    // Each tap in the tutorial turns one page. The background and foreground frames follow
    // tutorialFrame, and the text is re-centred on the tap's x of 1863 at y -685.
    tap(TUTORIAL_X, TUTORIAL_Y); // before any camera move
    EXPECT_EQ(scene->tutorialFrame, 1);
    EXPECT_EQ(scene->tutorialBackground->get_frame(), 1);
    EXPECT_EQ(scene->tutorialForeground->get_frame(), 1);
    EXPECT_EQ(scene->tutorialText->get_text(), "match both\nnumbers on a piece\nthen tap to clear");
    EXPECT_DOUBLE_EQ(scene->tutorialText->get_x(), 1863 - 0.5 * scene->tutorialText->get_width());
    EXPECT_EQ(scene->tutorialText->get_y(), -685);
    tap(TUTORIAL_X, TUTORIAL_Y);
    EXPECT_EQ(scene->tutorialText->get_text(), "clear multiple\npieces at once\nfor more points");
    // After two of the three pages the flag is still false on disk: only finishing the tutorial
    // stores it.
    EXPECT_FALSE(onDisk("hasSeenTutorial").asBool());
    tap(TUTORIAL_X, TUTORIAL_Y);
    EXPECT_EQ(count("buttonPress"), 3);
    EXPECT_TRUE(scene->hasSeenTutorial);
    EXPECT_EQ(onDisk("hasSeenTutorial"), Dynamic(true)) << "stored at once";
    EXPECT_EQ(count("titleTheme"), 1) << "the title's music";

    // Ten frames in, the move to the title has begun, and the next tap must not count as a fourth
    // page.
    step(10);
    tap(TUTORIAL_X, TUTORIAL_Y); // the camera is on its way: taps are ignored
    EXPECT_EQ(count("buttonPress"), 3);
    // 1.2 s covers the whole camera move, which the camera test shows ends after 0.6 + 0.6 s.
    wait(1.2);
    EXPECT_EQ(screenX(), 0) << "the title";
    EXPECT_EQ(screenY(), 568);
    EXPECT_TRUE(scene->cameraIsAtTitle);

    // The palette click moves from palette 0 to 1, so reopening the tutorial checks that its text
    // took the new palette's highlight rather than palette 0's.
    click(*scene->titlePaletteButton);
    click(*scene->titleTutorialButton);
    EXPECT_EQ(scene->tutorialFrame, 0) << "the tutorial again, from its first page";
    EXPECT_EQ(scene->tutorialText->get_text(), "place consecutive\nnumbers next\nto each other");
    EXPECT_EQ(scene->tutorialText->get_color(), 0xc5f88c) << "the highlight of the palette the title chose";
    // The move back to the tutorial is waited out with the usual 1.3 s.
    wait(1.3);
    EXPECT_EQ(screenX(), -320);
    EXPECT_EQ(screenY(), 568);
}

TEST_F(ScreenFlowTest, TheProgramOpensAfterItsSplashOnTheTutorialOnceAndOnTheTitleLater) {
    for (bool seen : {false, true}) {
        // Statics are reset on each pass so the second start does not keep the first run's scene,
        // settings or music.
        SCOPED_TRACE(seen ? "tutorial seen" : "first run");
        resetStatics();
        if (seen) store({{"hasSeenTutorial", true}});
        startApplication();
        wait(2.7);
        ASSERT_NE(game(), nullptr) << "the game scene followed the splash";
        EXPECT_EQ(screenX(), seen ? 0 : -320);
        EXPECT_EQ(screenY(), 568);
        // cameraIsAtTitle is true on the tutorial as well; only the music tells the two openings
        // apart.
        EXPECT_EQ(game()->cameraIsAtTitle, true);
        EXPECT_EQ(Main::titleTheme->get_playing(), seen) << "the title's music plays on the title only";
    }
}

TEST_F(ScreenFlowTest, TheTitleShowsTheStoredBestScoreAndOffersResumeOnlyForAStoredGame) {
    struct Case {
        const char* name;
        Dynamic pieces;
        Dynamic best;
        bool resume;
        const char* bestText;
    };
    // An empty list of pieces still offers resume, while a value that is not a list hides it. A
    // best that is a string, negative or missing shows 0. New game sits at x 360 beside resume at
    // 919, or alone at 621.
    const Case cases[] = {
        {"no game", Dynamic(), Dynamic(57), false, "high score: 57"},
        {"a stored game", Dynamic(storedPieces()), Dynamic(8), true, "high score: 8"},
        {"a game of no pieces left", Dynamic(Dynamic::Array{}), Dynamic(), true, "high score: 0"},
        {"pieces that are not a list", Dynamic("pieces"), Dynamic("99"), false, "high score: 0"},
        {"a negative best", Dynamic(), Dynamic(-4), false, "high score: 0"},
    };
    // Sounds are cleared on each pass so that the count of the title theme covers only this
    // opening.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetStatics();
        sounds.clear();
        auto scene = openAtTitle({{"pieces", c.pieces}, {"normalScore", c.best}});
        EXPECT_EQ(scene->titleHighScoreText->get_text(), c.bestText);
        EXPECT_EQ(scene->titleHighScoreTextShadow->get_text(), c.bestText);
        EXPECT_EQ(scene->titleResumeGameButton->visible, c.resume);
        EXPECT_EQ(scene->titleResumeGameButton->active, c.resume);
        EXPECT_EQ(scene->titleNewGameButton->x, c.resume ? 360 : 621);
        EXPECT_EQ(scene->titleNewGameButton->y, -750.72);
        if (c.resume) {
            EXPECT_EQ(scene->titleResumeGameButton->x, 919);
        }
        EXPECT_EQ(count("titleTheme"), 1) << "the title opens with its music";
    }
}

TEST_F(ScreenFlowTest, ATapStrictlyInsideTheBestScoreOpensTheLeaderboardEvenDuringTheFadeIn) {
    store({{"hasSeenTutorial", true}});
    auto scene = openGame();
    const quarrow::Text& best = *scene->titleHighScoreText;
    double left = best.get_x() - best.get_width() / 2.0;
    double top = best.get_y() - best.get_height() / 2.0;
    // The centre tap comes right after opening, while fadeRect is still visible, showing that the
    // fade does not block the leaderboard.
    tap(best.get_x(), best.get_y());
    EXPECT_GT(scene->fadeRect->get_alpha(), 0) << "still fading in";
    EXPECT_EQ(leaderboard->calls, std::vector<std::string>{"showLeaderboard Points"});
    // The box's edges are outside: a tap read exactly on the left or right edge does nothing.
    double right = best.get_x() + best.get_width() / 2.0;
    SCOPED_TRACE(best.get_width());
    // A tap on the box's exact edge does nothing, so a rounded pixel adds a call only when it lies
    // strictly inside. With left = 100.4, ceil gives 101 > 100.4 and the tap counts; with left =
    // 100, the tap at 100 is on the edge and does not. The tap 60 above the top never counts.
    int leftPixel = static_cast<int>(std::ceil(left));
    int rightPixel = static_cast<int>(std::floor(right));
    std::size_t expected = 1 + (leftPixel > left) + (rightPixel < right);
    tap(leftPixel, best.get_y());
    tap(rightPixel, best.get_y());
    tap(best.get_x(), top - 60);
    EXPECT_EQ(leaderboard->calls.size(), expected);
}

TEST_F(ScreenFlowTest, NewGameDiscardsTheStoredGameAndResumeRestoresIt) {
    for (bool resume : {false, true}) {
        SCOPED_TRACE(resume ? "resume" : "new game");
        resetStatics();
        auto scene = openAtTitle({{"pieces", storedPieces()}, {"savedScore", 23}});
        EXPECT_EQ(placedCount(*scene), 2) << "the board behind the title shows the stored game";
        sounds.clear();
        click(resume ? *scene->titleResumeGameButton : *scene->titleNewGameButton);
        // Right after the click, new game has already cleared the stored pieces on disk, while
        // resume has kept them.
        EXPECT_EQ(onDisk("pieces").isNull(), !resume);
        EXPECT_FALSE(scene->cameraIsAtTitle);
        EXPECT_EQ(count("titleTheme", "stop"), 1);
        EXPECT_EQ(count("theme"), 1) << "the play music starts with the move";
        // After the 1.3 s move the score is the stored savedScore of 23 on resume, or 0 for a new
        // game.
        wait(1.3);
        EXPECT_EQ(screenX(), 0);
        EXPECT_EQ(screenY(), 0);
        EXPECT_FALSE(scene->isPaused);
        EXPECT_EQ(scene->score, resume ? 23 : 0);
        EXPECT_EQ(placedCount(*scene), resume ? 2 : 0);
        EXPECT_TRUE(scene->vPiece->visible) << "the first pair slid in when the camera passed half way";
        EXPECT_TRUE(scene->rightArm->get_visible());
    }
}

TEST_F(ScreenFlowTest, TheCameraMovesForOnePointTwoSecondsAlongBackInOut) {
    auto scene = openAtTitle();
    click(*scene->titleNewGameButton);
    wait(0.6);
    // Half of the 1.2 s move has passed, so the percent is near 0.5. Screen y eases from 568 on
    // the title to 0 on the board through Ease::backInOut of that percent.
    double p = scene->cameraPercent();
    EXPECT_NEAR(p, 0.5, 0.02);
    EXPECT_NEAR(screenY(), 568 * (1 - quarrow::Ease::backInOut(p)), 1.0);
    wait(0.6);
    EXPECT_EQ(screenY(), 0);
    EXPECT_EQ(scene->cameraPercent(), 1);
}

TEST_F(ScreenFlowTest, PauseScoresEveryWaitingChainSilentlyStoresTheGameAndOffersItBack) {
    auto scene = startGame();
    wait(0.6);
    place(*scene, 0, 0, true, 2, 6);
    place(*scene, 3, 2, false, 9, 4);
    step(2);
    scene->score = 10;
    scene->comboList = {2, 3};
    // A chain of n scores n times n at pause: 2 gives 4, 3 gives 9 and the current 1 gives 1. That
    // makes the 10 + 14 = 24 checked below and stored as savedScore.
    scene->currentCombo = 1; // removed in this very frame
    sounds.clear();
    click(*scene->pauseButton);
    EXPECT_TRUE(scene->isPaused);
    EXPECT_EQ(scene->score, 10 + 4 + 9 + 1);
    EXPECT_TRUE(scene->comboList.empty());
    EXPECT_EQ(count("clearPieceFinish"), 0) << "scored without sound";
    EXPECT_EQ(onDisk("savedScore"), Dynamic(24));
    ASSERT_TRUE(onDisk("pieces").isArray());
    EXPECT_EQ(onDisk("pieces").asArray()->size(), 2u);
    EXPECT_EQ(count("theme", "stop"), 1);
    EXPECT_EQ(count("titleTheme"), 1);
    EXPECT_TRUE(scene->titleResumeGameButton->visible);
    // With a game stored, new game moves left to 360 to make room for resume.
    EXPECT_EQ(scene->titleNewGameButton->x, 360);

    // The button is still clicked while paused; the score staying at 24 shows that no chain is
    // scored twice.
    click(*scene->pauseButton);
    EXPECT_EQ(scene->score, 24) << "a second click while paused does nothing";
    wait(1.3);
    EXPECT_EQ(screenY(), 568);

    click(*scene->titleResumeGameButton);
    wait(1.3);
    EXPECT_EQ(screenY(), 0);
    EXPECT_FALSE(scene->isPaused);
    EXPECT_EQ(scene->score, 24);
    EXPECT_EQ(placedCount(*scene), 2);
}

TEST_F(ScreenFlowTest, TheGameOverPanelSlidesInAndRetryStartsANewGameOnTheBoard) {
    auto scene = startGame<ArrivedScene>();
    wait(0.6);
    EXPECT_FALSE(scene->gameOverImg) << "the panel's texts are made when it first shows, not at the start";
    EXPECT_FALSE(scene->highScoreImgShadow);
    fillWithoutMatches(*scene);
    step(2);
    scene->updateBoard(false);
    ASSERT_TRUE(scene->gameIsOver);
    EXPECT_FALSE(scene->pauseButton->active) << "a finished game cannot be paused";
    EXPECT_FALSE(scene->rightArm->get_visible());
    EXPECT_FALSE(scene->leftArm->get_visible());
    step();
    // The slide's offset v runs from below 0 up to 0, moving the panel in from the left. Each
    // element is placed at its resting x plus v; retry also keeps a -24 shift, so at v = 0 it
    // rests at 869.4 - 24 = 845.4.
    double v = scene->gameOverButtonsPosTween->value;
    EXPECT_LT(v, 0);
    EXPECT_GT(v, -1242);
    EXPECT_EQ(scene->retryButton->x, 869.4 + v - 24);
    EXPECT_DOUBLE_EQ(scene->menuButtonGameOver->x, 372.6 + v);
    EXPECT_EQ(scene->retryButton->y, 1898);
    EXPECT_TRUE(scene->retryButton->visible);
    EXPECT_EQ(scene->gameOverImg->get_x(), 621 + v);
    EXPECT_EQ(scene->gameOverImg->get_y(), 1700);
    EXPECT_EQ(scene->gameOverImgShadow->get_y(), 1708);
    EXPECT_TRUE(scene->gameOverImg->get_visible()) << "no new best: score 0";
    EXPECT_FALSE(scene->highScoreImg->get_visible());
    EXPECT_EQ(scene->tapToPauseText->get_text(), "best: 0");
    // 0.4 s more ends the slide, so v is exactly 0.
    wait(0.4);
    EXPECT_EQ(scene->gameOverButtonsPosTween->value, 0);
    EXPECT_EQ(scene->retryButton->x, 845.4);

    // Retry needs no camera move: the board stays in view and the arms are marked as already
    // tweened.
    click(*scene->retryButton);
    EXPECT_FALSE(scene->gameIsOver);
    EXPECT_EQ(screenY(), 0) << "a new game at once, on the board";
    EXPECT_TRUE(scene->hasTweenedArms) << "the new pair does not slide in from the sides";
    EXPECT_FALSE(scene->retryButton->visible);
    EXPECT_FALSE(scene->gameOverImg->get_visible());
    EXPECT_TRUE(scene->pauseButton->active);
    step();
    EXPECT_EQ(placedCount(*scene), 0);
    EXPECT_TRUE(scene->vPiece->visible);
}

TEST_F(ScreenFlowTest, TheDotsOfANewGameStartGrowingOnlyOnceTheCameraIsHalfWayToTheBoard) {
    // Each route ends with the click that starts the game, its frame run; the camera came to the title by
    // a move (or, for retry, stays on the board).
    auto endGame = [](MainScene& scene) {
        // The board is filled so that nothing matches; the two steps and updateBoard(false) end
        // the game, and half a second lets the panel slide in before its buttons are clicked.
        fillWithoutMatches(scene);
        step(2);
        scene.updateBoard(false);
        ASSERT_TRUE(scene.gameIsOver);
        wait(0.5);
    };
    auto playFromTitle = [](MainScene& scene) {
        click(*scene.titleNewGameButton);
        wait(1.3);
    };
    struct Route {
        const char* name;
        bool firstRun;
        std::function<void(MainScene&)> go;
    };
    const Route routes[] = {
        {"new game after a pause", false,
         [&](MainScene& scene) {
             playFromTitle(scene);
             click(*scene.pauseButton);
             wait(1.3);
             click(*scene.titleNewGameButton);
         }},
        {"resume after a pause", false,
         [&](MainScene& scene) {
             playFromTitle(scene);
             click(*scene.pauseButton);
             wait(1.3);
             click(*scene.titleResumeGameButton);
         }},
        {"the first game after the tutorial", true,
         [&](MainScene& scene) {
             // Three taps turn the three tutorial pages and send the camera to the title.
             for (int page = 0; page < 3; ++page) tap(TUTORIAL_X, TUTORIAL_Y);
             wait(1.3);
             click(*scene.titleNewGameButton);
         }},
        {"new game after quit", false,
         [&](MainScene& scene) {
             playFromTitle(scene);
             endGame(scene);
             click(*scene.menuButtonGameOver);
             wait(1.3);
             click(*scene.titleNewGameButton);
         }},
        {"retry", false,
         [&](MainScene& scene) {
             playFromTitle(scene);
             endGame(scene);
             click(*scene.retryButton);
         }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        resetStatics();
        // The tutorial flag is stored as the opposite of firstRun, so only the tutorial route
        // opens on the tutorial.
        store({{"hasSeenTutorial", !route.firstRun}});
        auto scene = openGame<UndrawnScene>();
        wait(0.5);
        route.go(*scene);
        ASSERT_FALSE(scene->gameIsOver);
        // A value of -1 marks a frame not seen yet. Frame 0 is checked without a step, so the
        // starting click's own frame counts as frame 0.
        int passedHalfWay = -1;
        int started = -1;
        for (int frame = 0; frame < 90 && started < 0; ++frame) {
            if (frame > 0) step();
            double percent = scene->cameraPercent();
            // Only the first frame past half way is kept; later frames are also past it.
            if (passedHalfWay < 0 && percent > 0.5) passedHalfWay = frame;
            if (scene->hasTweenedDots) started = frame;
            else EXPECT_EQ(scene->gridDotList[0]->get_scale(), 0) << "frame " << frame;
        }
        // Both must have happened within 90 frames, or the bounds below mean nothing.
        ASSERT_GE(passedHalfWay, 0);
        ASSERT_GE(started, 0) << "the dots grow";
        // A move restarted by the click reads the percent it has now; the frame that passes half-way starts
        // the dots, or, when the game was started after that frame's own check (retry), the next one.
        EXPECT_GE(started, passedHalfWay);
        EXPECT_LE(started, passedHalfWay + 1);
    }
}

TEST_F(ScreenFlowTest, QuitAfterTheGameEndedLeavesNoStoredGameAndOnlyNewGameCentred) {
    auto scene = startGame<ArrivedScene>();
    wait(0.6);
    fillWithoutMatches(*scene);
    step(2);
    scene->updateBoard(false);
    ASSERT_TRUE(scene->gameIsOver);
    wait(0.5);
    // Quitting a finished game stores no pieces, so resume is hidden and inactive, and new game is
    // centred at 621.
    click(*scene->menuButtonGameOver);
    EXPECT_TRUE(onDisk("pieces").isNull());
    EXPECT_FALSE(scene->titleResumeGameButton->visible);
    EXPECT_FALSE(scene->titleResumeGameButton->active);
    EXPECT_EQ(scene->titleNewGameButton->x, 621);
    wait(1.3);
    EXPECT_EQ(screenY(), 568);
    click(*scene->titleNewGameButton);
    wait(1.3);
    EXPECT_FALSE(scene->gameIsOver);
    EXPECT_EQ(placedCount(*scene), 0);
    EXPECT_EQ(screenY(), 0);
}

TEST_F(ScreenFlowTest, SwitchesMirrorTheStoredSettingsAndStoreEachClick) {
    auto scene = openAtTitle({{"sfxIsMuted", true}, {"musicIsMuted", false}});
    // toggleOn shows the sound as on, so a muted setting gives false and a volume of 0.
    EXPECT_FALSE(scene->titleSfxMuteButton->toggleOn) << "muted: the off icon";
    EXPECT_TRUE(scene->titleMusicMuteButton->toggleOn);
    EXPECT_EQ(quarrow::Sfx::getVolume("sfx"), 0);
    EXPECT_EQ(quarrow::Sfx::getVolume("music"), 1);

    click(*scene->titleSfxMuteButton);
    EXPECT_FALSE(Main::sfxIsMuted);
    EXPECT_TRUE(scene->titleSfxMuteButton->toggleOn);
    EXPECT_EQ(quarrow::Sfx::getVolume("sfx"), 1);
    EXPECT_EQ(onDisk("sfxIsMuted"), Dynamic(false));

    click(*scene->titleMusicMuteButton);
    EXPECT_TRUE(Main::musicIsMuted);
    EXPECT_FALSE(scene->titleMusicMuteButton->toggleOn);
    EXPECT_EQ(quarrow::Sfx::getVolume("music"), 0);
    EXPECT_EQ(onDisk("musicIsMuted"), Dynamic(true));
}

TEST_F(ScreenFlowTest, ASwitchClickedDuringTheFadeInChangesNeitherTheSettingNorItsIcon) {
    store({{"hasSeenTutorial", true}, {"musicIsMuted", true}});
    auto scene = openGame();
    // The fade is checked after each click so both clicks are known to fall inside the fade-in.
    for (Button* button : {scene->titleSfxMuteButton.get(), scene->titleMusicMuteButton.get()}) {
        click(*button);
        ASSERT_GT(scene->fadeRect->get_alpha(), 0) << "still fading in";
    }
    EXPECT_EQ(count("buttonPress"), 2) << "the buttons still sound";
    EXPECT_FALSE(Main::sfxIsMuted);
    EXPECT_TRUE(Main::musicIsMuted);
    EXPECT_TRUE(scene->titleSfxMuteButton->toggleOn) << "the icon stays with the setting";
    EXPECT_FALSE(scene->titleMusicMuteButton->toggleOn);
    // Neither switch's setting was saved, so the stored value is still null.
    EXPECT_TRUE(onDisk("sfxIsMuted").isNull()) << "nothing stored";
    wait(1);
    EXPECT_TRUE(scene->titleSfxMuteButton->toggleOn) << "and stays so after the fade-in";
    EXPECT_FALSE(scene->titleMusicMuteButton->toggleOn);

    // After the fade-in, the same click does switch the setting and its icon.
    click(*scene->titleMusicMuteButton);
    EXPECT_FALSE(Main::musicIsMuted) << "after the fade-in a click switches";
    EXPECT_TRUE(scene->titleMusicMuteButton->toggleOn);
}

TEST_F(ScreenFlowTest, ThePaletteButtonCyclesThroughTheNinePalettesAndRecoloursEveryScreen) {
    auto scene = openAtTitle();
    ASSERT_EQ(Main::palette, 0);
    // Nine clicks visit palettes 1 to 8 and then wrap to 0 through click_ % 9, so every palette is
    // checked once.
    for (int click_ = 1; click_ <= 9; ++click_) {
        int palette = click_ % 9;
        SCOPED_TRACE(palette);
        click(*scene->titlePaletteButton);
        const tessolin::Palette& row = Main::palettes()[palette];
        EXPECT_EQ(Main::palette, palette);
        EXPECT_EQ(onDisk("palette"), Dynamic(palette));
        EXPECT_EQ(QRW::screen->get_color(), row.bgColor);
        // Title and tutorial.
        EXPECT_EQ(scene->titleText->get_color(), row.numberColor);
        EXPECT_EQ(scene->titleTextShadow->get_color(), row.numberColorShadow);
        EXPECT_EQ(scene->fadeRect->get_color(), row.bgColor);
        // Dark palettes swap roles: the bear's head takes the highlight instead of the number
        // colour, and its face takes the background colour.
        EXPECT_EQ(scene->bearHead->get_color(), row.dark ? row.highlightColor : row.numberColor);
        EXPECT_EQ(scene->bearFace->get_color(), row.dark ? row.bgColor : row.numberColorShadow);
        EXPECT_EQ(scene->bearHeadphoneInner->get_color(), row.dark ? row.bgColor : row.highlightColorShadow);
        EXPECT_EQ(scene->bearRecord->get_color(), row.numberColor);
        EXPECT_EQ(scene->tutorialBackground->get_color(), row.numberColor);
        EXPECT_EQ(scene->tutorialText->get_color(), row.highlightColor);
        // The board behind.
        EXPECT_EQ(scene->face->get_color(), row.dark ? row.bgColor : row.numberColorShadow);
        EXPECT_EQ(scene->head2->get_color(), row.dark ? row.highlightColor : row.numberColor);
        EXPECT_EQ(scene->leftArm->get_color(), row.dark ? row.highlightColor : row.numberColor);
        EXPECT_EQ(scene->tapToPauseText->get_color(),
                  row.dark ? row.highlightColorShadow : row.highlightColor);
        EXPECT_EQ(scene->exclamation->get_color(), row.highlightColor);
    }
}

TEST_F(ScreenFlowTest, AStoredPaletteOutOfRangeOrOfTheWrongKindOpensInPaletteZero) {
    // Nine and -1 are out of range, while 2.5 and "3" are of the wrong kind; each opens in palette
    // 0, and the next click gives 1.
    for (const Dynamic& stored : {Dynamic(9), Dynamic(-1), Dynamic(2.5), Dynamic("3")}) {
        resetStatics();
        auto scene = openAtTitle({{"palette", stored}});
        EXPECT_EQ(Main::palette, 0);
        EXPECT_EQ(QRW::screen->get_color(), Main::palettes()[0].bgColor);
        click(*scene->titlePaletteButton);
        EXPECT_EQ(Main::palette, 1);
    }
}

TEST_F(ScreenFlowTest, TheGameOverTextsFlashEveryThreeTenthsOfASecond) {
    auto scene = startGame<ArrivedScene>();
    wait(0.6);
    EXPECT_FALSE(scene->gameOverImg) << "the panel's texts are made when it first shows, not at the start";
    EXPECT_FALSE(scene->highScoreImgShadow);
    fillWithoutMatches(*scene);
    step(2);
    scene->updateBoard(false);
    ASSERT_TRUE(scene->gameIsOver);
    // The phase changes every 0.3 s (18 or 19 frames of 1/60 s), and the colours follow in every frame.
    std::vector<int> changes;
    // The phase is taken once the game is over, so only later flips are counted as changes.
    bool phase = scene->gameOverTextFlash;
    for (int frame = 1; frame <= 80; ++frame) {
        step();
        if (scene->gameOverTextFlash != phase) {
            phase = scene->gameOverTextFlash;
            changes.push_back(frame);
        }
        ASSERT_EQ(scene->gameOverImg->get_color(), phase ? Main::numberColor : Main::highlightColor);
        ASSERT_EQ(scene->highScoreImgShadow->get_color(),
                  phase ? Main::numberColorShadow : Main::highlightColorShadow);
    }
    // Eighty frames are about 1.33 s, which holds at least four 0.3 s phase boundaries.
    ASSERT_GE(changes.size(), 4u);
    for (std::size_t i = 1; i < changes.size(); ++i)
        EXPECT_NEAR(changes[i] - changes[i - 1], 18, 1);
}

} // namespace
