// What the window shows: the splash picture on its palette background, a board in play with placed,
// matched and offered pieces and the score, and the screens around it (title, tutorial, the title after
// a pause, the game-over panel) in a dark palette and in the light one. The frames are checked for the
// palette's colours where the layout puts them; with TESSOLIN_SCREENSHOTS set to a folder, they are also
// written there (splash.png, play.png, and <screen>-palette<n>.png); a relative folder is taken from
// where the test binary was started. The documentation's pictures are made so, from the repository:
//   TESSOLIN_SCREENSHOTS=docs/screenshots build/ci/tests/test_game --gtest_filter='ScreenshotTest.*'

#include "Board.h"
#include "Frames.h"
#include "GameFixture.h"
#include "Pointer.h"
#include "TestScenes.h"

#include "app/Main.h"
#include "engine/graphics/Text.h"
#include "engine/utils/Data.h"
#include "game/Button.h"
#include "game/MainScene.h"
#include "platform/Headless.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

using namespace gametest;
using tessolin::Main;
using tessolin::MainScene;

namespace {

class ScreenshotTest : public GameFixture {
protected:
    /// The colour 0xRRGGBB of the captured window pixel at a logical position, wherever the camera is.
    static std::uint32_t pixelAt(const platform::BitmapData& frame, double logicalX, double logicalY) {
        return frame.getPixel(static_cast<int>(windowX(logicalX)), static_cast<int>(windowY(logicalY))) & 0xFFFFFF;
    }
    static void keep(const std::string& name) {
        const char* folder = std::getenv("TESSOLIN_SCREENSHOTS");
        if (!folder || !*folder) return;
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(platform::Headless::savePNG((std::filesystem::path(folder) / name).string()));
    }
    static std::string named(const std::string& screen, int palette) {
        return screen + "-palette" + std::to_string(palette) + ".png";
    }

    /// The palettes of the pictures: the first dark one and the one light one.
    static constexpr int PALETTES[] = {0, 7};

    /// Stores the settings of a player who has seen the tutorial, with a best score and a palette.
    static void storeSettings(int palette, bool seenTutorial = true) {
        quarrow::Data::write("palette", palette);
        quarrow::Data::write("hasSeenTutorial", seenTutorial);
        quarrow::Data::write("normalScore", 57);
        ASSERT_TRUE(quarrow::Data::save("save"));
    }
    void restart() {
        resetStatics();
    }
    /// A board some moves in: placed pieces, a matched pair, a score.
    void fillSomeOfTheBoard(MainScene& scene) {
        place(scene, 0, 1, true, 3, 7);
        place(scene, 1, 1, true, 4, 8);
        place(scene, 0, 3, false, 6, 2);
        place(scene, 2, 3, false, 3, 9);
        place(scene, 4, 0, true, 5, 1);
        place(scene, 5, 2, true, 9, 6);
        place(scene, 3, 5, false, 8, 4);
        place(scene, 1, 5, false, 7, 2);
        scene.score = 42;
    }
    static std::uint32_t rgb(int color) { return static_cast<std::uint32_t>(color); }
};

TEST_F(ScreenshotTest, TheSplash) {
    startApplication();
    wait(1.0);
    auto frame = platform::Headless::capture();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(pixelAt(*frame, 10, 10), static_cast<std::uint32_t>(Main::bgColor)) << "the palette's background";
    int picture = 0;
    for (int y = 0; y < frame->height(); y += 4)
        for (int x = 0; x < frame->width(); x += 4)
            if ((frame->getPixel(x, y) & 0xFFFFFF) == static_cast<std::uint32_t>(Main::highlightColor)) ++picture;
    EXPECT_GT(picture, 50) << "the picture is drawn in the highlight colour";
    keep("splash.png");
}

TEST_F(ScreenshotTest, AFolderNamedRelativelyIsTakenFromWhereTheTestsWereStarted) {
    // The program moves into its own folder as it starts; a folder named from elsewhere must still be
    // the one the caller meant. The splash, the cheapest picture, is taken by a second run of this binary.
    std::filesystem::path started = root / "started here";
    std::filesystem::create_directories(started);
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    std::string command = "cd '" + started.string() +
                          "' && env -u GTEST_OUTPUT -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS "
                          "TESSOLIN_SCREENSHOTS=shots '" +
                          self.string() + "' --gtest_filter=ScreenshotTest.TheSplash >run.log 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << readFile(started / "run.log");
    EXPECT_TRUE(std::filesystem::is_regular_file(started / "shots" / "splash.png"));
}

TEST_F(ScreenshotTest, ABoardInPlay) {
    auto scene = startGame<ArrivedScene>();
    // A game some moves in: a cleared-out corner, a chain waiting to be tapped, half matches.
    place(*scene, 0, 1, true, 3, 7);
    place(*scene, 1, 1, true, 4, 8);
    place(*scene, 0, 3, false, 6, 2);
    place(*scene, 2, 3, false, 3, 9);
    place(*scene, 4, 0, true, 5, 1);
    place(*scene, 5, 2, true, 9, 6);
    place(*scene, 3, 5, false, 8, 4);
    place(*scene, 1, 5, false, 7, 2);
    auto cleared = place(*scene, 5, 4, true, 7, 3); // beside 6 and 4: tapped away below
    scene->score = 42;
    wait(1.0);
    // The last placement goes through the mouse, like every other.
    drag(*scene->vPiece, cellX(*scene, 4), cellY(*scene, 2));
    wait(0.6);
    // A lone matched piece tapped away: its sparkles are in the air.
    tap(cleared->x + 20, cleared->y + 20);
    wait(0.25);
    auto frame = platform::Headless::capture();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(pixelAt(*frame, 621, 60), static_cast<std::uint32_t>(Main::numberColor)) << "the top band";
    EXPECT_EQ(pixelAt(*frame, 621, 2150), static_cast<std::uint32_t>(Main::numberColor)) << "the bottom band";
    EXPECT_EQ(pixelAt(*frame, 1200, 1000), static_cast<std::uint32_t>(Main::bgColor)) << "beside the board";
    // A cell's edge of a matched piece (3|4 and 7|8 side by side) shows the highlight colour.
    EXPECT_EQ(pixelAt(*frame, cellX(*scene, 1) + 20, cellY(*scene, 1) + 100),
              static_cast<std::uint32_t>(Main::highlightColor));
    keep("play.png");
}

TEST_F(ScreenshotTest, TheBoardReachedFromTheSplashDrawsItsPlainRectanglesAfterTurnedTiles) {
    // Every frame drawn, as the window draws them: the mirrored face and hand come into view as the
    // camera moves down, so the software renderer resamples them before it draws the bands again.
    storeSettings(7);
    platform::Headless::setRenderEveryStep(true);
    startApplication();
    wait(2.6); // the splash, then the hand-over to the title
    auto scene = game();
    ASSERT_NE(scene, nullptr);
    wait(1.5); // the title's cover faded
    tap(*scene->titleNewGameButton);
    wait(3);
    ASSERT_EQ(quarrow::QRW::screen->get_y(), 0) << "on the board";
    auto frame = platform::Headless::capture();
    ASSERT_NE(frame, nullptr);
    const struct {
        const char* what;
        double x, y;
        int color;
    } rectangles[] = {
        {"the top band", 621, 60, Main::numberColor},
        {"the top band's shade", 621, 185, Main::numberColorShadow},
        {"the bottom band's shade", 621, 2045, Main::numberColorShadow},
        {"the bottom band", 621, 2150, Main::numberColor},
    };
    for (const auto& r : rectangles)
        EXPECT_EQ(pixelAt(*frame, r.x, r.y), rgb(r.color)) << r.what;
}

TEST_F(ScreenshotTest, TheTitleInBothPalettes) {
    for (int palette : PALETTES) {
        SCOPED_TRACE(palette);
        restart();
        storeSettings(palette);
        auto scene = openGame();
        wait(1.0);
        auto frame = platform::Headless::capture();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(pixelAt(*frame, 10, -2200), rgb(Main::bgColor)) << "the title's corner";
        EXPECT_EQ(scene->titleText->get_color(), Main::numberColor);
        EXPECT_FALSE(scene->titleResumeGameButton->visible) << "no stored game";
        keep(named("title", palette));
    }
}

TEST_F(ScreenshotTest, TheTutorialInBothPalettes) {
    for (int palette : PALETTES) {
        SCOPED_TRACE(palette);
        restart();
        storeSettings(palette, false);
        auto scene = openGame();
        wait(0.5);
        auto frame = platform::Headless::capture();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(pixelAt(*frame, Main::WIDTH + 10, -2200), rgb(Main::bgColor)) << "the tutorial's corner";
        EXPECT_EQ(scene->tutorialText->get_text(), "place consecutive\nnumbers next\nto each other");
        keep(named("tutorial", palette));
    }
}

TEST_F(ScreenshotTest, PlayAndPauseInBothPalettes) {
    for (int palette : PALETTES) {
        SCOPED_TRACE(palette);
        restart();
        storeSettings(palette);
        auto scene = startGame<ArrivedScene>();
        fillSomeOfTheBoard(*scene);
        wait(1.0);
        auto frame = platform::Headless::capture();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(pixelAt(*frame, 621, 60), rgb(Main::numberColor)) << "the top band";
        keep(named("play", palette));

        // The pause button over the score: the camera goes up to the title, which offers the game back.
        tap(scene->pauseButton->x, scene->pauseButton->y);
        wait(1.5);
        frame = platform::Headless::capture();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(scene->titleResumeGameButton->visible);
        EXPECT_EQ(pixelAt(*frame, 10, -2200), rgb(Main::bgColor));
        keep(named("pause", palette));
    }
}

TEST_F(ScreenshotTest, GameOverInBothPalettes) {
    for (int palette : PALETTES) {
        SCOPED_TRACE(palette);
        restart();
        storeSettings(palette);
        auto scene = startGame<ArrivedScene>();
        wait(0.6);
        // A board without a free pair and without a match: the next evaluation ends the game.
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 6; column += 2)
                place(*scene, column, row, false, row % 2 ? 5 : 1, 3 + (row % 2) * 5);
        scene->score = 75;
        step(2);
        scene->updateBoard(false);
        ASSERT_TRUE(scene->gameIsOver);
        wait(0.7);
        auto frame = platform::Headless::capture();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(scene->retryButton->visible);
        EXPECT_EQ(scene->retryButton->x, 0.7 * Main::WIDTH - std::floor(0.02 * Main::WIDTH)) << "the panel is in";
        keep(named("gameover", palette));
    }
}

} // namespace
