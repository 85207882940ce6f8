// The game's engine subclass: the screen-scale variant and its asset folder, the palette table, and what
// init sets up; the window configuration of the start-up.
#include "app/ApplicationMain.h"
#include "app/Main.h"
#include "engine/Globals.h"
#include "engine/QRW.h"
#include "engine/Scene.h"
#include "engine/utils/Sfx.h"
#include "game/Game.h"
#include "game/ParticleManager.h"
#include "platform/Headless.h"
#include "support/StorageFixture.h"

#include <gtest/gtest.h>

using quarrow::QRW;
using tessolin::Main;

namespace {

// Each case gives the logical height passed in, then the screen height, scale and folder it must
// produce.
TEST(MainScaleTest, TheLogicalHeightChoosesTheScaleAndItsAssetFolder) {
    struct Case {
        int height;
        int screenHeight;
        double scale;
        const char* folder;
    };
    // 960 is raised to a screen height of 1136; 1335, just above 1334, still picks 2.0; and 1200,
    // which no rule fits, falls back to the smallest set with scale 1.0.
    const Case cases[] = {
        {2208, 2208, 2.0, "2"}, {1334, 1334, 1.17, "1.17"}, {1136, 1136, 1.0, "1"}, {960, 1136, 1.0, "1"},
        {1335, 1335, 2.0, "2"}, {1200, 1200, 1.0, "1"}, // no rule fits: the smallest set, never scale 0
        {480, 480, 1.0, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        // Setting the scale to 0 first makes a value left over from the previous case fail the
        // check.
        Main::screenScale = 0;
        Main::chooseScreenScale(c.height);
        EXPECT_EQ(Main::screenHeight, c.screenHeight);
        EXPECT_EQ(Main::screenScale, c.scale);
        EXPECT_EQ(Main::scaleFolder(), c.folder);
        // graphic builds paths from the chosen folder, so the asset ids match the catalogue's
        // folder layout.
        EXPECT_EQ(Main::graphic("dot.png"), std::string("graphics/") + c.folder + "/dot.png");
    }
    // The scale and screen height are statics, so they are reset for the tests that follow.
    tessolin::resetGame();
}

TEST(MainPaletteTest, ThePaletteRowIsCopiedAndAnUnknownIndexSetsOnlyTheAccent) {
    tessolin::resetGame();
    // Palette 0 copies a whole row: background, number, highlight and their shadows, the dark
    // flag, and the accent.
    Main::palette = 0;
    Main::updatePalette();
    EXPECT_EQ(Main::bgColor, 0x371536);
    EXPECT_EQ(Main::numberColor, 0xb78c86);
    EXPECT_EQ(Main::highlightColor, 0xffd4fa);
    EXPECT_EQ(Main::numberColorShadow, 0x8f537d);
    EXPECT_EQ(Main::highlightColorShadow, 0xca9ccd);
    EXPECT_TRUE(Main::dark);
    EXPECT_EQ(Main::accentColor, 0xffffde);

    // Palette 7 is the only one with dark set to false.
    Main::palette = 7;
    Main::updatePalette();
    EXPECT_EQ(Main::bgColor, 0xbdcde6);
    EXPECT_EQ(Main::highlightColorShadow, 0x8ad0e8);
    EXPECT_FALSE(Main::dark) << "the one light palette";

    Main::palette = 8;
    Main::updatePalette();
    EXPECT_EQ(Main::bgColor, 0x000c12);
    EXPECT_EQ(Main::highlightColor, 0xffae22);
    EXPECT_TRUE(Main::dark);

    // For 9 and -1, just past either end of the nine palettes, no row is copied: the colours of
    // palette 8 remain and only the accent is set again from 0.
    for (int outside : {9, -1}) {
        Main::accentColor = 0;
        Main::palette = outside;
        Main::updatePalette();
        EXPECT_EQ(Main::bgColor, 0x000c12) << "the colours of the last valid palette stay";
        EXPECT_EQ(Main::accentColor, 0xffffde);
    }
    EXPECT_EQ(Main::palettes().size(), 9u);
    tessolin::resetGame();
}

// This uses the storage fixture, since start-up reads and writes saved settings.
class MainInitTest : public test::StorageFixture {};

TEST_F(MainInitTest, InitChoosesScaleTwoLoadsTheSoundsAndMakesTheSparkles) {
    // A headless start with the configured window size runs the same ready callback as the real
    // start-up.
    platform::Headless::start(tessolin::ApplicationMain::WINDOW_WIDTH, tessolin::ApplicationMain::WINDOW_HEIGHT,
                              tessolin::ApplicationMain::onWindowReady);
    // The engine's logical size is 1242 × 2208, so the height 2208 chooses scale 2.0, as the scale
    // test above shows.
    EXPECT_EQ(QRW::width, 1242);
    EXPECT_EQ(QRW::height, 2208);
    EXPECT_EQ(Main::screenHeight, 2208);
    EXPECT_EQ(Main::screenScale, 2.0);
    EXPECT_EQ(Main::palette, 0);
    EXPECT_EQ(Main::bgColor, 0x371536);
    const std::pair<std::shared_ptr<quarrow::Sfx>*, const char*> named[] = {
        {&Main::sfxClearPiece, "sfx"},  {&Main::sfxClearPieceFinish, "sfx"}, {&Main::sfxClearPieceFinishSmall, "sfx"},
        {&Main::sfxReturnPiece, "sfx"}, {&Main::sfxSetPiece, "sfx"},         {&Main::sfxButtonPress, "sfx"},
        {&Main::sfxHandGrab, "sfx"},    {&Main::sfxHandRelease, "sfx"},      {&Main::sfxFlip, "sfx"},
        {&Main::sfxGameOver, "sfx"},    {&Main::theme, "music"},             {&Main::titleTheme, "music"},
    };
    // Effects have type "sfx" and both themes "music"; a length above 0 shows the id was found in
    // the catalogue and not left empty.
    for (const auto& [sound, type] : named) {
        ASSERT_NE(*sound, nullptr);
        EXPECT_EQ((*sound)->get_type(), type);
        EXPECT_GT((*sound)->get_length(), 0) << "the sound was found in the catalogue";
    }
    // init fills exactly 14 piece sounds, and every one is an effect.
    ASSERT_EQ(Main::pieceSounds.size(), 14u);
    for (const auto& sound : Main::pieceSounds) EXPECT_EQ(sound->get_type(), "sfx");
    ASSERT_NE(Main::sparkle, nullptr);
    EXPECT_EQ(Main::sparkle->pType, "sparkle");
    EXPECT_EQ(Main::sparkle->get_layer(), -1000);
    EXPECT_EQ(Main::sparkle->sparkleWidth, 34);
    EXPECT_EQ(Main::sparkle->sparkleHeight, 32);
    // init only requests the splash scene, so the current scene has no entities yet.
    EXPECT_EQ(QRW::get_scene()->get_count(), 0) << "the splash is asked for, not yet begun";
}

// These constants are what the start-up passes to the window and the platform.
TEST(ApplicationMainTest, TheWindowConfiguration) {
    using tessolin::ApplicationMain;
    EXPECT_EQ(ApplicationMain::WINDOW_WIDTH, 320);
    EXPECT_EQ(ApplicationMain::WINDOW_HEIGHT, 568);
    EXPECT_EQ(ApplicationMain::FRAME_RATE, 60.0);
    EXPECT_EQ(ApplicationMain::BACKGROUND, 0x333333u);
    EXPECT_EQ(ApplicationMain::FLAGS, platform::WindowFlags::ALLOW_SHADERS | platform::WindowFlags::HARDWARE |
                                          platform::WindowFlags::VSYNC);
    EXPECT_STREQ(ApplicationMain::TITLE, "Tessolin");
    EXPECT_STREQ(ApplicationMain::COMPANY, "Quenbrook");
    EXPECT_STREQ(ApplicationMain::FILE, "Main");
}

} // namespace
