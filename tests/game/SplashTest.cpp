// The real start: catalogue, Main, the splash scene with the saved palette and its fade-in, the sign-in
// listeners, the hand-over to the game scene after 2.5 seconds, and the game's pictures made ready
// meanwhile.
#include "Frames.h"
#include "GameFixture.h"
#include "Pointer.h"

#include "app/GameCenter.h"
#include "app/Main.h"
#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Text.h"
#include "engine/utils/Data.h"
#include "engine/utils/Dynamic.h"
#include "game/MainScene.h"
#include "game/SplashScene.h"
#include "platform/Assets.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/PixelWork.h"
#include "platform/PreparedTexels.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace gametest;
using quarrow::QRW;
using tessolin::GameCenter;
using tessolin::Main;
using tessolin::MainScene;
using tessolin::SplashScene;

namespace {

class SplashTest : public GameFixture {};

TEST_F(SplashTest, TheApplicationOpensOnTheSplashAndHandsOverToTheGameAfterTwoAndAHalfSeconds) {
    startApplication();
    step();
    auto splash = std::dynamic_pointer_cast<SplashScene>(QRW::get_scene());
    ASSERT_NE(splash, nullptr) << "the first scene is the splash";
    EXPECT_TRUE(GameCenter::hasEventListener("authSuccess"));
    EXPECT_TRUE(GameCenter::hasEventListener("authFailure"));
    EXPECT_TRUE(GameCenter::initialized) << "the splash signs in";

    step(35); // 0.6 s: the picture has faded in
    EXPECT_EQ(splash->splash->get_alpha(), 1);

    step(150 - 36); // 2.5 s in all: the time must be exceeded, not reached
    EXPECT_EQ(QRW::get_scene(), splash);
    step(2);
    auto game = std::dynamic_pointer_cast<MainScene>(QRW::get_scene());
    ASSERT_NE(game, nullptr) << "the game scene follows the splash";
    EXPECT_FALSE(GameCenter::hasEventListener("authSuccess")) << "the splash removed its listeners";
    EXPECT_FALSE(GameCenter::hasEventListener("authFailure"));
    EXPECT_NE(game->vPiece, nullptr) << "the game's first frame dealt";
    EXPECT_NE(game->hPiece, nullptr);

    step(120);
    EXPECT_EQ(QRW::get_scene(), game) << "the game scene stays, with no second one requested";
}

TEST_F(SplashTest, TheSplashShowsTheSavedPaletteBeforeTheFirstFrame) {
    struct Case {
        int palette;
        int screenColor;
        int pictureColor;
    };
    const Case cases[] = {
        {0, 0x371536, 0xffd4fa}, // dark: background and highlight
        {5, 0x07273d, 0xf2ffe8},
        {7, 0x99bdd5, 0xbdcde6}, // light: the number colour behind a picture in the background colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.palette);
        quarrow::Data::reset();
        quarrow::Data::write("palette", c.palette);
        ASSERT_TRUE(quarrow::Data::save("save"));
        resetStatics();
        startApplication();
        EXPECT_EQ(Main::palette, c.palette) << "applied by the splash when it is made, before any frame";
        EXPECT_EQ(QRW::screen->get_color(), c.screenColor);
        step();
        auto splash = std::dynamic_pointer_cast<SplashScene>(QRW::get_scene());
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(splash->splash->get_color(), c.pictureColor);
        EXPECT_LT(splash->splash->get_alpha(), 0.01);
    }
}

TEST_F(SplashTest, TheSplashAndTheTitleReadTheStoredPaletteAndTheTitleTheBestScoreWithTheGamesOneRule) {
    struct Case {
        quarrow::Dynamic palette, best;
        int expectedPalette, expectedBest;
    };
    const Case cases[] = {
        {5, 12, 5, 12},
        {8.0, 40.0, 8, 40},
        {2.5, 3.9, 0, 3}, // a palette index is an integer; a score is read as an Int
        {9, -4, 0, 0},
        {-1, 2e9, 0, 0},
        {"3", "12", 0, 0},
        {true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.palette.asNumber()) + " / " + testing::PrintToString(c.best.asNumber()));
        resetStatics();
        quarrow::Data::write("palette", c.palette);
        quarrow::Data::write("normalScore", c.best);
        quarrow::Data::write("hasSeenTutorial", true);
        ASSERT_TRUE(quarrow::Data::save("save"));
        startApplication();
        EXPECT_EQ(Main::palette, c.expectedPalette) << "on the splash";
        wait(2.6);
        auto game = std::dynamic_pointer_cast<MainScene>(QRW::get_scene());
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(Main::palette, c.expectedPalette) << "on the title";
        EXPECT_EQ(game->titleHighScore, c.expectedBest);
        EXPECT_EQ(game->previousHighScore, c.expectedBest);
        EXPECT_EQ(game->titleHighScoreText->get_text(), "high score: " + std::to_string(c.expectedBest));
    }
}

TEST_F(SplashTest, WhileTheSplashShowsTheGamesPicturesAreMadeReadySoItsFirstScreensDecodeThemNoMore) {
    // A first start, played once as the program plays it and once with everything the splash readied
    // dropped before the hand-over, so that the main thread does the work as it did before.
    struct Played {
        std::shared_ptr<platform::BitmapData> tutorial, title;
        platform::PixelWork handOver, toTitle; // the main thread's work in each stretch
    };
    auto since = [](const platform::PixelWork& before) {
        platform::PixelWork now = platform::PixelWork::onThisThread();
        return platform::PixelWork{now.decodes - before.decodes, now.shrinks - before.shrinks};
    };
    auto play = [&](bool readied, Played& played) {
        resetStatics();
        ASSERT_TRUE(quarrow::Data::save("save")) << "an empty store: the other start saw the tutorial";
        startApplication();
        step(2); // the splash's first frame, then the second, which starts readying the pictures
        platform::PreparedTexels::waitUntilIdle();
        if (!readied) platform::PreparedTexels::reset();
        step(148);
        platform::PixelWork before = platform::PixelWork::onThisThread();
        step(2); // the hand-over, to the tutorial of a first start
        played.tutorial = platform::Headless::capture();
        played.handOver = since(before);
        before = platform::PixelWork::onThisThread();
        for (int page = 0; page < 3; ++page)
            tap(1863, -1104); // the middle of the tutorial; the third tap moves the camera to the title
        wait(1.5);
        played.title = platform::Headless::capture();
        played.toTitle = since(before);
    };
    Played asBefore, readied;
    play(false, asBefore);
    play(true, readied);

    EXPECT_EQ(readied.handOver.decodes, 0u) << "the tutorial shows two large strips, found and shrunk ahead";
    EXPECT_EQ(readied.handOver.shrinks, 0u);
    EXPECT_EQ(readied.toTitle.shrinks, 0u) << "the bear's six large pictures, shrunk ahead";
    EXPECT_EQ(readied.toTitle.decodes, 0u) << "the title's six small pictures, kept whole, made ahead too";
    // Without the splash's work, the same frames decoded and shrank every one of those pictures.
    EXPECT_EQ(asBefore.handOver.shrinks, 2u);
    EXPECT_EQ(asBefore.toTitle.shrinks, 6u);
    EXPECT_GT(asBefore.handOver.decodes, 2u) << "every picture of the scene, to find where it shows";

    ASSERT_TRUE(readied.tutorial && asBefore.tutorial && readied.title && asBefore.title);
    EXPECT_EQ(readied.tutorial->pixels(), asBefore.tutorial->pixels())
        << "the same tutorial, pixel for pixel";
    EXPECT_EQ(readied.title->pixels(), asBefore.title->pixels()) << "the same title, pixel for pixel";
}

TEST_F(SplashTest, WhileTheSplashShowsTheGamesTextsAreDrawnAndItsFirstScreenTakesEveryOneUnchanged) {
    // Played once as the program plays it and once with the texts drawn ahead dropped before the
    // hand-over, on a first start (the tutorial) and a later one (the title at once).
    auto play = [&](bool seenTutorial, bool keep, std::size_t& kept, std::vector<std::string>& traces) {
        resetStatics();
        if (seenTutorial) quarrow::Data::write("hasSeenTutorial", true);
        EXPECT_TRUE(quarrow::Data::save("save"));
        startApplication();
        step(150); // the splash's frames up to the one that asks for the game scene
        kept = QRW::keptTextPictures.size();
        if (!keep) QRW::keptTextPictures.clear();
        platform::TraceSink previous = platform::setTraceSink(
            [&](const char*, int, const std::string& message) { traces.push_back(message); });
        step(2);
        platform::setTraceSink(previous);
        EXPECT_NE(std::dynamic_pointer_cast<MainScene>(QRW::get_scene()), nullptr);
        return platform::Headless::capture();
    };
    for (bool seenTutorial : {false, true}) {
        SCOPED_TRACE(seenTutorial ? "a later start" : "a first start");
        std::size_t kept = 0, none = 0;
        std::vector<std::string> traces, tracesWithout;
        const auto drawnAhead = play(seenTutorial, true, kept, traces);
        const auto drawnThen = play(seenTutorial, false, none, tracesWithout);
        // The title's six, the board's five and the tutorial's first caption, which every start lays out.
        EXPECT_EQ(kept, 12u);
        EXPECT_EQ(traces, std::vector<std::string>{}) << "every one taken";
        ASSERT_TRUE(drawnAhead && drawnThen);
        EXPECT_EQ(drawnAhead->pixels(), drawnThen->pixels()) << "the same screen, pixel for pixel";
    }
}

TEST_F(SplashTest, TheGamesTexturesAreMadeWhileTheSplashShowsAndTheHandOverFrameOnlyDrawsThem) {
    // Each frame drawn, as the window draws moving ones. Without the splash's work, the frames that switch
    // to the game scene and first draw it made the texture of every picture they showed: on a first start
    // the tutorial's two strips and caption, on a later one the title's bear, buttons and texts, and with
    // a stored game the board behind the title with its pieces' digits.
    struct Case {
        const char* name;
        bool seenTutorial;
        int pieces; // stored on the board, in rows of three from the top left; none: no stored game
        bool flip;
        int palette;
        // Texture bytes made ahead by the hand-over: every picture the splash readied and every text
        // drawn ahead, among them the stored score's two, which its digits make wider.
        std::size_t aheadBytes;
        double frameMs = FRAME_MS;
    };
    const Case cases[] = {
        {"a first start", false, -1, false, 0, 14106300},
        {"a later start", true, -1, false, 0, 14106300},
        {"a stored game of one piece", true, 1, false, 0, 14219388},
        {"a stored game, half full, under a light palette", true, 9, false, 7, 14279580},
        {"a stored game, nearly full, with the flip on", true, 17, true, 5, 14389020},
        {"a stored game of no pieces yet, under the last palette", true, 0, false, 8, 14106300},
        {"a stored game at 24 frames a second", true, 6, false, 3, 14279580, 1000.0 / 24},
        {"a first start at 24 frames a second", false, -1, false, 2, 14106300, 1000.0 / 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetStatics();
        if (c.seenTutorial) quarrow::Data::write("hasSeenTutorial", true);
        quarrow::Data::write("palette", c.palette);
        if (c.pieces >= 0) {
            quarrow::Dynamic::Array pieces;
            for (int i = 0; i < c.pieces; ++i)
                pieces.push_back(quarrow::DynamicObject{{"x", 81.0 + 360 * (i % 3)},
                                                        {"y", 519.0 + 180 * (i / 3)},
                                                        {"vert", false},
                                                        {"first", 1 + i % 9},
                                                        {"second", 1 + (i * 4 + 3) % 9}});
            quarrow::Data::write("pieces", pieces);
            quarrow::Data::write("savedScore", 10 * c.pieces);
            quarrow::Data::write("currentVPiece", quarrow::DynamicObject{{"first", 3}, {"second", 7}});
            quarrow::Data::write("currentHPiece", quarrow::DynamicObject{{"first", 9}, {"second", 2}});
            quarrow::Data::write("hasFlip", c.flip);
            quarrow::Data::write("flipCountdown", c.flip ? 0 : 4);
        }
        ASSERT_TRUE(quarrow::Data::save("save"));
        platform::Headless::setRenderEveryStep(true);
        startApplication();
        platform::Headless::step(2, c.frameMs); // the splash's first frame, then the second, which
                                                // starts readying the pictures
        platform::PreparedTexels::waitUntilIdle(); // as the window's 2.5 s give it time to
        auto splashScene = std::dynamic_pointer_cast<SplashScene>(QRW::get_scene());
        ASSERT_NE(splashScene, nullptr);
        // Up to the last frame whose game time stays within seconds (the engine bounds a frame's time).
        double frameTime = c.frameMs / 1000;
        auto runUntil = [&](double seconds) {
            while (splashScene->timer + frameTime <= seconds) {
                const double before = splashScene->timer;
                platform::Headless::step(1, c.frameMs);
                frameTime = splashScene->timer - before;
            }
        };
        runUntil(1);
        // A second in, the pictures' textures are made, and no text was drawn ahead beside them yet.
        EXPECT_EQ(platform::PreparedTexels::held().pictures, 0u);
        EXPECT_EQ(QRW::keptTextPictures.size(), 0u);
        runUntil(SplashScene::DURATION); // up to the frame that asks for the game scene
        EXPECT_EQ(QRW::keptTextPictures.size(), MainScene::textMakers().size())
            << "every text the game scene lays out first, drawn ahead";
        const platform::FrameStats splash = platform::Headless::lastFrameStats();
        EXPECT_EQ(splash.aheadBytes, c.aheadBytes) << "every picture and text made ready, made its texture";
        EXPECT_EQ(platform::PreparedTexels::held().pictures, 0u) << "the texels went into the textures";
        int uploads = 0;
        const platform::PixelWork before = platform::PixelWork::onThisThread();
        for (int frame = 0; frame < 2; ++frame) {
            platform::Headless::step(1, c.frameMs);
            uploads += platform::Headless::lastFrameStats().uploads;
        }
        const platform::PixelWork after = platform::PixelWork::onThisThread();
        auto game = std::dynamic_pointer_cast<MainScene>(QRW::get_scene());
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(uploads, 0);
        EXPECT_EQ(platform::Headless::lastFrameStats().textureBytes, splash.textureBytes)
            << "no texture made";
        EXPECT_EQ(after.texts - before.texts, 0u) << "no text rasterised";
        EXPECT_EQ(after.decodes - before.decodes, 0u) << "no picture decoded";
        EXPECT_EQ(after.shrinks - before.shrinks, 0u);

        // The first screens, up to the board: what none of them drew goes once the board shows.
        if (!c.seenTutorial) {
            for (int page = 0; page < 3; ++page)
                tap(1863, -1104); // the middle of the tutorial; the third tap moves the camera to the title
        }
        wait(1.5);
        EXPECT_GT(platform::Headless::lastFrameStats().aheadBytes, 0u) << "held while the title shows";
        tap(c.pieces >= 0 ? *game->titleResumeGameButton : *game->titleNewGameButton);
        wait(3);
        ASSERT_EQ(QRW::screen->get_y(), 0) << "on the board";
        EXPECT_EQ(platform::Headless::lastFrameStats().aheadBytes, 0u);
        EXPECT_EQ(platform::PreparedTexels::held().pictures, 0u);
        EXPECT_EQ(platform::PreparedTexels::held().bytes, 0u);
    }
}

TEST_F(SplashTest, OnAFirstStartTheTutorialsPageTurnsShowCaptionsDrawnWhileItsFirstPageShows) {
    // A first start as the window plays it, every frame drawn: the tutorial's first page read for half
    // a second, then the two taps that turn its pages. Played once as the program plays it and once
    // with what the first page drew ahead dropped before each turn, which then draws on the spot.
    struct Turn {
        std::uint64_t texts = 0;
        std::int64_t textureBytes = 0; // made (or let go) in the turn's frame and the next
        int uploads = 0;
        int color = 0;
        std::shared_ptr<platform::BitmapData> shown;
    };
    auto play = [&](double frameMs, int palette, bool keep, std::vector<Turn>& turns) {
        resetStatics();
        quarrow::Data::write("palette", palette);
        ASSERT_TRUE(quarrow::Data::save("save"));
        platform::Headless::setRenderEveryStep(true);
        startApplication();
        platform::Headless::step(2, frameMs);
        platform::PreparedTexels::waitUntilIdle(); // as the window's 2.5 s give it time to
        std::shared_ptr<MainScene> game;
        for (int frame = 0; frame < 200 && !game; ++frame) {
            platform::Headless::step(1, frameMs);
            game = std::dynamic_pointer_cast<MainScene>(QRW::get_scene());
        }
        ASSERT_NE(game, nullptr);
        platform::Headless::step(static_cast<int>(500 / frameMs), frameMs); // the first page, read
        for (int page = 1; page < 3; ++page) {
            if (!keep) QRW::keptTextPictures.clear();
            Turn turn;
            const std::size_t textureBytes = platform::Headless::lastFrameStats().textureBytes;
            const platform::PixelWork before = platform::PixelWork::onThisThread();
            platform::Headless::click(windowX(1863), windowY(-1104)); // the middle of the tutorial
            for (int frame = 0; frame < 2; ++frame) {
                platform::Headless::step(1, frameMs);
                turn.uploads += platform::Headless::lastFrameStats().uploads;
            }
            turn.texts = platform::PixelWork::onThisThread().texts - before.texts;
            turn.textureBytes = static_cast<std::int64_t>(platform::Headless::lastFrameStats().textureBytes) -
                                static_cast<std::int64_t>(textureBytes);
            ASSERT_EQ(game->tutorialFrame, page);
            turn.color = game->tutorialText->get_color();
            turn.shown = platform::Headless::capture();
            turns.push_back(turn);
        }
    };
    struct Case {
        const char* name;
        double frameMs;
        int palette;
        int captionColor;
    };
    const Case cases[] = {
        {"60 frames a second", FRAME_MS, 0, 0xffd4fa},
        {"24 frames a second, under a light palette", 1000.0 / 24, 7, 0xd0e9e7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Turn> drawnAhead, drawnThen;
        play(c.frameMs, c.palette, true, drawnAhead);
        play(c.frameMs, c.palette, false, drawnThen);
        ASSERT_EQ(drawnAhead.size(), 2u);
        ASSERT_EQ(drawnThen.size(), 2u);
        for (int turn = 0; turn < 2; ++turn) {
            SCOPED_TRACE("to page " + std::to_string(turn + 1));
            EXPECT_EQ(drawnAhead[turn].texts, 0u) << "no text rasterised";
            EXPECT_EQ(drawnAhead[turn].textureBytes, 0) << "no texture made";
            EXPECT_EQ(drawnAhead[turn].uploads, 0);
            EXPECT_EQ(drawnThen[turn].texts, 1u) << "drawn on the spot, the caption is rasterised then";
            EXPECT_EQ(drawnAhead[turn].color, c.captionColor) << "the palette's highlight, as the first page";
            ASSERT_TRUE(drawnAhead[turn].shown && drawnThen[turn].shown);
            EXPECT_EQ(drawnAhead[turn].shown->pixels(), drawnThen[turn].shown->pixels())
                << "the same page, pixel for pixel";
        }
    }
}

TEST_F(SplashTest, AStartFromAnotherFolderStillFindsTheTextFontBesideTheExecutable) {
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(root);
    platform::Assets::reset();
    startApplication();
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::read_symlink("/proc/self/exe").parent_path());
    EXPECT_TRUE(platform::Assets::exists(Main::FONT));
    std::filesystem::current_path(before);
}

} // namespace
