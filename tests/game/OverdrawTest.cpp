// How much of the window the game fills each frame on a renderer that draws cut quads exactly (as the
// window's GPU renderers do): on the title once its fade is over, and on a board in play. Transparent
// margins of the art, the faded cover and anything off the window cost nothing, so each pixel of the
// window is filled about once.
#include "Board.h"
#include "Frames.h"
#include "GameFixture.h"
#include "TestScenes.h"

#include "engine/graphics/Image.h"
#include "engine/utils/Data.h"
#include "platform/Headless.h"
#include "platform/Lib.h"

using namespace gametest;

namespace {

class OverdrawTest : public GameFixture {
protected:
    /// The area of the window the last frame filled, over the window's area.
    static double overdraw() {
        platform::FrameStats stats = platform::Headless::lastFrameStats();
        return stats.coveredArea / (320.0 * 568.0);
    }
    /// Draws from now on as on a GPU renderer.
    static void drawCutQuadsExactly() { platform::Lib::stage()->partialQuadsExact = true; }
};

TEST_F(OverdrawTest, TheTitleFillsTheWindowAtMostTwiceOnceTheFadeIsOver) {
    quarrow::Data::write("hasSeenTutorial", true);
    ASSERT_TRUE(quarrow::Data::save("save"));
    auto scene = openGame();
    drawCutQuadsExactly();
    wait(1.0);
    EXPECT_FALSE(scene->fadeRect->get_visible()) << "the faded cover is gone";
    EXPECT_LE(overdraw(), 2.0);
    EXPECT_GT(overdraw(), 0.8) << "the title still covers most of the window";
}

TEST_F(OverdrawTest, ABoardInPlayFillsTheWindowAboutOnce) {
    auto scene = startGame<ArrivedScene>();
    drawCutQuadsExactly();
    place(*scene, 0, 1, true, 3, 7);
    place(*scene, 1, 1, true, 4, 8);
    place(*scene, 0, 3, false, 6, 2);
    place(*scene, 2, 3, false, 3, 9);
    place(*scene, 4, 0, true, 5, 1);
    place(*scene, 3, 5, false, 8, 4);
    wait(1.0);
    EXPECT_LE(overdraw(), 1.1);
    EXPECT_GT(overdraw(), 0.8) << "the board still covers most of the window";
}

} // namespace
