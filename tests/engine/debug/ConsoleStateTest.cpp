// The console's life: made only by QRW's getter, dormant until enabled, the overlay enable builds in
// the small and the big layout, the backdrop after a resize, the toggle key, hiding, and the shared
// text format.
#include "ConsoleTestSupport.h"

#include "engine/LogText.h"
#include "platform/Lib.h"

using namespace quarrow;
using namespace consoletest;

namespace {

using ConsoleState = ConsoleTest;

} // namespace

// The test logs and steps frames before asking for a console, so the get_console call below is the
// only thing that can make consoleEnabled true. The tilde tap afterwards checks that a console
// that was created but never enabled ignores input.
TEST_F(ConsoleState, OnlyTheGetterMakesTheConsoleAndADormantOneDoesNothing) {
    startEngine();
    logtext::log("nobody hears this");
    platform::Headless::step(2);
    EXPECT_FALSE(QRW::consoleEnabled()) << "neither the engine's frames nor log make a console";

    std::shared_ptr<Console> made = QRW::get_console();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(QRW::consoleEnabled());
    EXPECT_EQ(QRW::get_console(), made) << "one console per process";
    EXPECT_EQ(made->sprite()->stage(), nullptr) << "creating it puts nothing on the stage";
    EXPECT_TRUE(made->LOG.empty());

    tap(Key::TILDE);
    EXPECT_FALSE(made->get_paused()) << "the toggle key does nothing before enable";
    // While the console is dormant, both setters answer false and the engine stays unpaused.
    EXPECT_FALSE(made->set_paused(true));
    EXPECT_FALSE(made->set_debug(true));
    EXPECT_FALSE(engine->paused);
    // Each headless step is one update of CountingEngine, so two steps must raise the count by
    // exactly two if the console left the engine running.
    int updates = engine->updates;
    platform::Headless::step(2);
    EXPECT_EQ(engine->updates, updates + 2) << "the engine keeps running";
}

// The console is built by hand and installed in QRW::_console before enable, so the enabled
// console is the one the engine calls each frame.
TEST_F(ConsoleState, EnableBuildsTheOverlayRunningInDebugMode) {
    startEngine();
    auto c = std::make_shared<OpenConsole>();
    QRW::_console = c;
    c->enable();
    // With no key argument, enable sets the toggle key to 192.
    EXPECT_EQ(c->toggleKey, 192);
    EXPECT_EQ(QRW::stage->children().back(), c->_sprite) << "on top of the game";
    EXPECT_EQ(c->LOG, (std::vector<std::string>{"-- Quarrow v2.5.5 --"}));
    EXPECT_TRUE(c->_enabled);
    EXPECT_FALSE(c->get_paused());
    EXPECT_TRUE(c->get_debug());
    EXPECT_FALSE(engine->paused);
    // In the running debug state only the log panel is shown; the backdrop, the button bar and the
    // debug panel wait for a pause.
    EXPECT_FALSE(c->_back->visible);
    EXPECT_FALSE(c->_butRead->visible);
    EXPECT_FALSE(c->_debRead->visible);
    EXPECT_TRUE(c->_logRead->visible);
    EXPECT_EQ(c->_logReadText1->get_text(), "-- Quarrow v2.5.5 --")
        << "the running panel shows the newest line";

    // Running, the read-outs follow the frame.
    scene->add(std::make_shared<Entity>());
    // frameRate is set before the step so that the frame's read-out update has a value. Only the
    // entity count is checked, and it reads 1 after the single added entity.
    QRW::frameRate = 59.9;
    platform::Headless::step();
    EXPECT_EQ(c->_entReadText->get_text(), "1 Entities");

    // A second enable builds nothing and only takes the new key.
    std::size_t children = c->_sprite->children().size();
    // A second enable with another key must not rebuild the overlay or log the banner again, as
    // the unchanged child count and one-line log show.
    c->enable(TraceCapture::No, Key::F1);
    EXPECT_EQ(c->toggleKey, Key::F1);
    EXPECT_EQ(c->_sprite->children().size(), children);
    EXPECT_EQ(c->LOG.size(), 1u);
}

// Each case starts a fresh engine and console at its width and 568 pixels high. The widths 419 and
// 420 bracket the switch from the small layout to the big one.
TEST_F(ConsoleState, TheLayoutFollowsTheWindowWidthAtEnable) {
    struct Case {
        int windowWidth;
        bool big;
        double frameRateBackground;
        double memoryX;
        double logSize;
        int logLines;
    };
    // In the small layout the log holds 59 lines of 8-point text, and in the big layout 30 lines
    // of 16-point text.
    for (Case c : {Case{320, false, 180, 84, 8, 59}, Case{419, false, 180, 84, 8, 59},
                   Case{420, true, 340, 200, 16, 30}}) {
        SCOPED_TRACE(c.windowWidth);
        startConsole(c.windowWidth, 568);
        OpenConsole& k = *console;
        EXPECT_DOUBLE_EQ(k._fpsRead->graphics().bounds().width, c.frameRateBackground);
        EXPECT_EQ(k._sprite->contains(k._fpsInfo.get()), c.big) << "the timing panel only in the big layout";
        EXPECT_EQ(k._memReadText->x, c.memoryX);
        EXPECT_EQ(k._logReadText1->get_defaultTextFormat().size, c.logSize);
        EXPECT_EQ(k._logLines, c.logLines);

        // This is the expected child order of the overlay from bottom to top; only in the big
        // layout does the timing panel sit between the layer list and the log panel.
        std::vector<std::shared_ptr<platform::DisplayObject>> order = {k._back, k._entScreen, k._entRead,
                                                                       k._fpsRead, k._layerList};
        if (c.big) order.push_back(k._fpsInfo);
        for (const auto& o : {k._logRead, k._debRead, k._butRead})
            order.push_back(o);
        EXPECT_EQ(k._sprite->children(), order);

        // Geometry of a 568-pixel-high window.
        EXPECT_EQ(k._logHeight, 508);
        // The log geometry depends only on the window height, so every case expects a 508-pixel
        // log body and a scroll bar 500 high whose global rectangle lies 40 below its local one
        // (64 - 24).
        EXPECT_EQ(k._logBar, platform::Rectangle(8, 24, 16, 500));
        EXPECT_EQ(k._logBarGlobal, platform::Rectangle(8, 64, 16, 500));
        EXPECT_EQ(k._debReadText1->get_height(), 142);
        EXPECT_EQ(k._debReadText1->y, 24);
        EXPECT_EQ(k._debRead->y, 402);
        // The entity read-out is anchored 100 pixels from the right edge, for example at 320 in a
        // 420-pixel window.
        EXPECT_EQ(k._entRead->x, c.windowWidth - 100);

        // The button bar: centred between the timing texts and the entity count, or at 180.
        double a = 75 + 60 + 60;
        // In the big layout a = 195. At width 420 the gap to the entity count is 420 - 100 - 195 =
        // 125; half of it truncates to 62, and 195 + 62 - 30 puts the bar at x 227.
        EXPECT_EQ(k._butRead->x, c.big ? a + static_cast<int>((c.windowWidth - 100 - a) * 0.5) - 30 : 180);

        // Tearing down, resetting the engine's global state and setting up again give each case
        // the fresh state that startConsole expects.
        TearDown();
        test::resetEverything();
        SetUp();
    }
}

// The window changes from 320×568 to 400×300 after enable. The backdrop bitmap is rebuilt at the
// new size and the log body height follows, while the line count and the scroll bar stay as enable
// set them.
TEST_F(ConsoleState, TheBackdropFollowsAResizeAndTheLogKeepsItsSize) {
    startConsole(320, 568);
    const platform::BitmapData* first = console->_back->bitmapData.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), 320);
    EXPECT_EQ(first->height(), 568);

    platform::Headless::resizeWindow(400, 300);
    platform::Headless::step();
    const std::shared_ptr<platform::BitmapData>& back = console->_back->bitmapData;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 400);
    EXPECT_EQ(back->height(), 300);
    // A half-transparent black sheet with the inverted logo (grey 0x80 becomes 0x7F) in its centre.
    std::uint32_t corner = back->getPixel32(0, 0);
    // The 64-pixel logo is centred on (200, 150), so (168, 118) is its first pixel and (167, 117)
    // still belongs to the black sheet.
    std::uint32_t centre = back->getPixel32(200, 150);
    EXPECT_EQ(corner & 0xFFFFFF, 0x000000u);
    // The alpha check allows one step of rounding around half transparency.
    EXPECT_NEAR(static_cast<int>(corner >> 24), 128, 1);
    EXPECT_EQ(centre & 0xFFFFFF, 0x7F7F7Fu);
    EXPECT_EQ(back->getPixel32(200 - 32, 150 - 32) & 0xFFFFFF, 0x7F7F7Fu) << "the logo's top-left corner";
    EXPECT_EQ(back->getPixel32(200 - 33, 150 - 33) & 0xFFFFFF, 0x000000u);

    EXPECT_EQ(console->_logLines, 59) << "the line count stays as enable made it";
    EXPECT_EQ(console->_logBarGlobal, platform::Rectangle(8, 64, 16, 500));
    // 240 is 300 - 60, the same 60-pixel margin as 568 - 508 at enable.
    EXPECT_EQ(console->_logHeight, 240) << "the log body follows the window";
}

TEST_F(ConsoleState, TheToggleKeyPausesIntoTheLastModeAndResumes) {
    startConsole();
    auto e = addEntity(100, 100);
    platform::Headless::step();

    // The first tap pauses into debug mode, the mode enable set, so the inspector's panels replace
    // the log panel.
    pauseWithKey();
    EXPECT_TRUE(console->get_paused());
    EXPECT_TRUE(engine->paused);
    EXPECT_TRUE(console->_back->visible);
    EXPECT_TRUE(console->_butRead->visible);
    EXPECT_TRUE(console->_debRead->visible);
    EXPECT_FALSE(console->_logRead->visible);
    EXPECT_TRUE(console->_layerList->visible) << "the layer list while the engine itself is paused";
    // Three steps with no change in the update count show that the pause stops the engine's
    // updates.
    int updates = engine->updates;
    platform::Headless::step(3);
    EXPECT_EQ(engine->updates, updates) << "the scene stands still";

    // SELECT_LIST holds weak references, so alive reads back the entities that still exist, here
    // the single one added.
    console->selectAll();
    EXPECT_EQ(alive(console->SELECT_LIST), (std::vector<Entity*>{e.get()}));
    pauseWithKey();
    EXPECT_FALSE(console->get_paused());
    EXPECT_FALSE(engine->paused);
    EXPECT_TRUE(console->SELECT_LIST.empty()) << "leaving the paused view loses the selection";
    EXPECT_FALSE(console->_back->visible);
    EXPECT_FALSE(console->_entScreen->visible);

    // The output mode is kept across a resume: the next pause shows the log, without the inspector's boxes.
    pauseWithKey();
    // The sequence pauses, switches to log output, resumes and pauses again; the second pause must
    // come back in log mode, not debug mode.
    console->set_debug(false);
    pauseWithKey();
    pauseWithKey();
    EXPECT_TRUE(console->get_paused());
    EXPECT_FALSE(console->get_debug());
    EXPECT_TRUE(console->_logRead->visible);
    EXPECT_FALSE(console->_debRead->visible);
    EXPECT_FALSE(console->_entScreen->visible);
    EXPECT_FALSE(console->_layerList->visible);
}

TEST_F(ConsoleState, HidingStopsTheFrameWorkWhileInvisibilityDoesNot) {
    startConsole();
    // Invisibility only hides the overlay and the toggle key is still read. The second tap resumes
    // before the console is made visible again.
    console->set_visible(false);
    EXPECT_FALSE(console->get_visible());
    pauseWithKey();
    EXPECT_TRUE(console->get_paused()) << "an invisible console still reads the toggle key";
    pauseWithKey();
    console->set_visible(true);

    // hide takes the sprite off the stage, and from then until show puts it back neither the
    // toggle key nor the per-frame read-outs are handled.
    console->hide();
    EXPECT_EQ(console->_sprite->stage(), nullptr);
    pauseWithKey();
    EXPECT_FALSE(console->get_paused()) << "a hidden console reads nothing";
    scene->add(std::make_shared<Entity>());
    platform::Headless::step();
    // The read-out keeps the count from the frames before hide, when the scene was empty, although
    // the scene now holds one entity.
    EXPECT_EQ(console->_entReadText->get_text(), "0 Entities") << "nor does it write anything";

    console->show();
    EXPECT_EQ(console->_sprite->stage(), QRW::stage);
    pauseWithKey();
    EXPECT_TRUE(console->get_paused());
}

// At width 480 the big layout is built, so the timing texts exist. They were formatted at 8 points
// in grey and keep that, while the shared format reads 16 points.
TEST_F(ConsoleState, FormatRewritesTheSharedFormatButNotTheFieldsFormattedBefore) {
    startConsole(480, 568);
    const platform::TextFormat& timing = console->_fpsInfoText0->get_defaultTextFormat();
    EXPECT_EQ(timing.size, 8);
    EXPECT_EQ(timing.color, 0xAAAAAA);
    EXPECT_EQ(console->format().size, 16);
    EXPECT_EQ(console->_fpsInfoText0->get_defaultTextFormat().size, 8);
    EXPECT_EQ(console->_fpsInfoText0->get_defaultTextFormat().color, 0xAAAAAA);

    struct Case {
        std::string align;
        std::string kept;
    };
    // Setting the shared format to right alignment first means each case below shows what its own
    // align argument turns into; "middle" is taken as "center".
    console->format(16, 0xFFFFFF, "right");
    for (Case c :
         {Case{"center", "center"}, Case{"middle", "center"}, Case{"", "left"}, Case{"justify", "justify"}}) {
        EXPECT_EQ(console->format(12, 0x123456, c.align).align, c.kept) << c.align;
    }
    // Called without an alignment, format still takes the new colour.
    EXPECT_EQ(console->format(12, 0x123456).color, 0x123456);
    // The entity read-out, formatted during enable, stays right-aligned although the shared format
    // has changed since.
    EXPECT_EQ(console->_entReadText->get_defaultTextFormat().align, "right");
}

// Dropping both the fixture's reference and QRW's reference destroys the console. Its overlay must
// leave the stage, and a later resize must not reach the destroyed console.
TEST_F(ConsoleState, DestroyingTheConsoleTakesItsOverlayOffTheStage) {
    startConsole();
    std::shared_ptr<platform::Sprite> overlay = console->_sprite;
    console.reset();
    QRW::_console.reset();
    EXPECT_EQ(overlay->stage(), nullptr);
    platform::Headless::resizeWindow(300, 300);
    platform::Headless::step(); // the resize finds no console to call
    SUCCEED();
}
