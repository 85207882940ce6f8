// The paused inspector at work: selecting with clicks, rectangles, CONTROL and 'A'; dragging the
// selection and the camera with SHIFT and the mouse or the arrow keys; presses that must start nothing;
// the buttons that switch modes, run, stop and step the engine; scrolling the log.
#include "ConsoleTestSupport.h"

using namespace quarrow;
using namespace consoletest;
using platform::Headless;

namespace {

// Every test starts from the same paused scene, so case lists and step sequences build on the
// state each earlier step leaves.
class ConsoleInteraction : public ConsoleTest {
protected:
    /// A paused console in debug mode over three entities, one logical unit per window pixel. They lie
    /// below the layer list's rows, whose clicks would hide their layer.
    void SetUp() override {
        ConsoleTest::SetUp();
        startConsole();
        a = addEntity(100, 200);
        b = addEntity(150, 220);
        c = addEntity(250, 300);
        // One frame lets the scene take in the three entities before the pause freezes it.
        Headless::step();
        pauseWithKey();
        ASSERT_TRUE(engine->paused);
    }
    /// Draws a selection from (x, y) to (toX, toY), with CONTROL held when ctrl is set.
    void select(double x, double y, double toX, double toY, bool ctrl = false) {
        if (ctrl) Headless::keyDown(Key::CONTROL);
        drag(x, y, toX, toY);
        if (ctrl) Headless::keyUp(Key::CONTROL);
        Headless::step();
    }
    // The selection as raw pointers, through alive, so it compares directly with a.get() and the
    // others.
    std::vector<Entity*> selection() const { return alive(console->SELECT_LIST); }

    std::shared_ptr<Entity> a, b, c;
};

} // namespace

// A click selects within 3 pixels of an entity's position: (102, 201) hits a at (100, 200), while
// (104, 200) misses. A rectangle from (90, 190) to (160, 230) holds a and b but not c at (250,
// 300), whichever corner it starts from.
TEST_F(ConsoleInteraction, ClicksAndRectanglesSelectByPosition) {
    EXPECT_EQ(alive(console->SCREEN_LIST), (std::vector<Entity*>{a.get(), b.get(), c.get()}));

    struct Case {
        const char* what;
        double x, y, toX, toY;
        bool ctrl;
        std::vector<Entity*> expected;
    };
    // The cases run in order on one console: the CONTROL clicks toggle b out of the selection left
    // by the previous case, then add c to it.
    std::vector<Case> cases = {
        {"a click within 3 pixels of a position", 102, 201, 102, 201, false, {a.get()}},
        {"a click on empty space", 50, 400, 50, 400, false, {}},
        {"a click 4 pixels away", 104, 200, 104, 200, false, {}},
        {"a rectangle down and right", 90, 190, 160, 230, false, {a.get(), b.get()}},
        {"the same rectangle up and left", 160, 230, 90, 190, false, {a.get(), b.get()}},
        {"CONTROL and a click on a selected entity", 150, 220, 150, 220, true, {a.get()}},
        {"CONTROL and a click on another", 251, 299, 251, 299, true, {a.get(), c.get()}},
        {"a click without CONTROL replaces", 150, 220, 150, 220, false, {b.get()}},
    };
    for (const Case& k : cases) {
        select(k.x, k.y, k.toX, k.toY, k.ctrl);
        EXPECT_EQ(selection(), k.expected) << k.what;
        // Every finished drag or click must leave the selecting state off.
        EXPECT_FALSE(console->_selecting) << k.what;
    }

    // A press and release within one frame still ends the selection.
    Headless::click(100, 200);
    // Two frames after a press and release that both fall in one frame.
    Headless::step(2);
    EXPECT_FALSE(console->_selecting);
    EXPECT_EQ(selection(), (std::vector<Entity*>{a.get()}));
}

TEST_F(ConsoleInteraction, TheSelectionRectangleIsDrawnWhileTheButtonIsHeld) {
    Headless::mouseDown(10, 200);
    Headless::step();
    Headless::mouseMove(60, 250);
    Headless::step();
    EXPECT_TRUE(console->_selecting);
    // From (10, 200) to (60, 250) is 50 pixels across; the drawn outline adds one.
    EXPECT_EQ(console->_entSelect->graphics().bounds().width, 51) << "50 wide plus the line";
    EXPECT_EQ(colours(console->_entSelect->graphics()), (std::set<std::uint32_t>{0xFFFFFF}));
    Headless::mouseUp(60, 250);
    Headless::step();
    // Releasing the button clears the rectangle's graphics.
    EXPECT_TRUE(console->_entSelect->graphics().batches().empty());
}

// 'A' selects all when none or only some are selected, and clears the selection when all are.
TEST_F(ConsoleInteraction, KeyASelectsEverythingOnScreenOrNothing) {
    tap(Key::A);
    EXPECT_EQ(selection(), (std::vector<Entity*>{a.get(), b.get(), c.get()}));
    tap(Key::A);
    EXPECT_TRUE(selection().empty());
    select(90, 190, 160, 230);
    ASSERT_EQ(selection().size(), 2u);
    tap(Key::A);
    EXPECT_EQ(selection().size(), 3u) << "with 2 of 3 selected, all are selected";
}

// The bar ends at y 20: presses at y 20 and 5, with or without SHIFT, and one on the read-out
// start no selection, drag or pan, while a press at y 21 starts a selection.
TEST_F(ConsoleInteraction, PressesOnTheTopBarOrTheReadOutStartNothing) {
    const double readOutY = console->_debRead->y;
    struct Case {
        const char* what;
        double x, y;
        bool shift;
    };
    for (Case k : {Case{"top bar", 100, 20, false}, Case{"top bar with SHIFT", 100, 5, true},
                   Case{"debug read-out", 5, readOutY + 5, false}}) {
        if (k.shift) Headless::keyDown(Key::SHIFT);
        Headless::mouseDown(k.x, k.y);
        Headless::step();
        EXPECT_FALSE(console->_selecting || console->_dragging || console->_panning) << k.what;
        Headless::mouseUp(k.x, k.y);
        if (k.shift) Headless::keyUp(Key::SHIFT);
        Headless::step();
    }
    Headless::mouseDown(100, 21);
    Headless::step();
    EXPECT_TRUE(console->_selecting) << "just below the bar";
}

// Only a is selected. The SHIFT drag starts away from it at (300, 200), and its offset of (30, 20)
// is added to a's position, so (100, 200) becomes (130, 220).
TEST_F(ConsoleInteraction, ShiftDragMovesTheSelectionWithTheMouse) {
    select(100, 200, 100, 200);
    int renders = engine->renders;
    Headless::keyDown(Key::SHIFT);
    drag(300, 200, 330, 220);
    Headless::keyUp(Key::SHIFT);
    EXPECT_EQ(a->x, 130);
    EXPECT_EQ(a->y, 220);
    EXPECT_EQ(b->x, 150) << "unselected entities stay";
    EXPECT_FALSE(console->_dragging);
    // The engine is paused, so a render count that rises shows the console drawing the scene on
    // its own.
    EXPECT_GT(engine->renders, renders) << "the console renders the paused scene itself";
}

// With the camera at (50, 40), a following entity stored at (100, 400) reads as (150, 440) but is
// drawn at window (100, 400), where the click finds it. The drag offset (10, −5) is then added to
// its stored position, giving (110, 395).
TEST_F(ConsoleInteraction, DraggingAFollowingEntityMovesItLikeAnyOther) {
    QRW::camera->x = 50;
    QRW::camera->y = 40;
    auto follower = addEntity(100, 400);
    follower->followCamera = true;
    console->stepFrame(); // the paused engine takes the entity in only when stepped
    // Its position as read is (150, 440); on the window that is (100, 400).
    select(100, 400, 100, 400);
    ASSERT_EQ(selection(), (std::vector<Entity*>{follower.get()}));
    Headless::keyDown(Key::SHIFT);
    drag(200, 300, 210, 295);
    Headless::keyUp(Key::SHIFT);
    EXPECT_EQ(follower->x, 110);
    EXPECT_EQ(follower->y, 395);
}

// With nothing selected, a SHIFT drag of +10 across moves the camera by −10 and leaves the entity
// layer where it was.
TEST_F(ConsoleInteraction, ShiftDragWithoutASelectionPansTheCamera) {
    Headless::keyDown(Key::SHIFT);
    drag(200, 300, 210, 300);
    Headless::keyUp(Key::SHIFT);
    EXPECT_EQ(QRW::camera->x, -10) << "the camera moves against the mouse";
    EXPECT_EQ(QRW::camera->y, 0);
    EXPECT_FALSE(console->_panning);
    EXPECT_EQ(console->_entScreen->x, 0);
}

TEST_F(ConsoleInteraction, DragDeltasAreLogicalUnits) {
    // Rebuilds the console with another window size. Only the base set-up runs again, so no
    // entities exist here and a camera pan is the only effect a drag can have.
    TearDown();
    test::resetEverything();
    ConsoleTest::SetUp();
    startConsole(320, 568, 640, 1136); // two logical units per window pixel
    pauseWithKey();
    Headless::keyDown(Key::SHIFT);
    drag(100, 300, 110, 300);
    Headless::keyUp(Key::SHIFT);
    // Ten window pixels of drag become twenty logical units.
    EXPECT_EQ(QRW::camera->x, -20);
}

// SHIFT with an arrow moves each selected entity by one unit per press, with no repeat while the
// key is held. With nothing selected, a held arrow instead pans the camera one unit per frame.
TEST_F(ConsoleInteraction, ArrowKeysWithShiftNudgeTheSelectionOrPanTheCamera) {
    select(100, 200, 100, 200);
    Headless::keyDown(Key::SHIFT);
    int renders = engine->renders;
    Headless::keyDown(Key::RIGHT);
    Headless::step();
    EXPECT_EQ(a->x, 101);
    // A nudge re-renders the paused scene exactly once.
    EXPECT_EQ(engine->renders, renders + 1) << "the scene is rendered again";
    Headless::step(3);
    EXPECT_EQ(a->x, 101) << "holding the key does not repeat";
    Headless::keyUp(Key::RIGHT);
    Headless::keyDown(Key::UP);
    Headless::step();
    Headless::keyUp(Key::UP);
    EXPECT_EQ(a->y, 199);

    tap(Key::A); // selects all, a was one of one selected: now three
    tap(Key::A); // none
    ASSERT_TRUE(selection().empty());
    Headless::keyDown(Key::LEFT);
    Headless::step(4);
    Headless::keyUp(Key::LEFT);
    Headless::keyUp(Key::SHIFT);
    Headless::step();
    // LEFT was held for four frames, giving −4; a stays where the RIGHT nudge put it.
    EXPECT_EQ(QRW::camera->x, -4) << "one unit per frame while held";
    EXPECT_EQ(a->x, 101);
}

TEST_F(ConsoleInteraction, TheButtonsSwitchModesRunStopAndStep) {
    // Small layout: the bar sits at x 180; mode button at 0, run button at 20, step button at 40.
    ASSERT_EQ(console->_butRead->x, 180);
    EXPECT_TRUE(console->_butOutput->visible);
    EXPECT_FALSE(console->_butDebug->visible);
    EXPECT_TRUE(console->_butPlay->visible);
    EXPECT_FALSE(console->_butPause->visible);

    // The step button starts at bar x 40, which is window x 220, so x 250 leaves it at half alpha
    // and x 225 lights it.
    Headless::mouseMove(250, 10);
    Headless::step();
    EXPECT_EQ(console->_butStep->alpha, 0.5);
    Headless::mouseMove(225, 10);
    Headless::step();
    EXPECT_EQ(console->_butStep->alpha, 1) << "lit under the mouse";

    // A spy entity, taken into the paused scene by stepFrame, shows that the step button updates
    // entities as well as the engine.
    auto spy = std::make_shared<enginetest::SpyEntity>();
    scene->add(spy);
    console->stepFrame(); // takes the entity in
    int updates = engine->updates;
    int renders = engine->renders;
    int spyUpdates = spy->updates;
    Headless::click(225, 10);
    Headless::step();
    EXPECT_EQ(engine->updates, updates + 1) << "one update";
    EXPECT_EQ(engine->renders, renders + 1) << "and one render";
    EXPECT_EQ(spy->updates, spyUpdates + 1);
    // After the step, further frames run no update, as the engine stays paused.
    Headless::step(2);
    EXPECT_EQ(engine->updates, updates + 1);

    // The mode button at bar x 0, window x 185, toggles between the debug view and the log.
    Headless::click(185, 10);
    Headless::step();
    EXPECT_FALSE(console->get_debug()) << "the mode button shows the log";
    EXPECT_TRUE(console->_logRead->visible);
    Headless::step();
    EXPECT_TRUE(console->_butDebug->visible) << "the bar shows the new mode from the next frame on";
    EXPECT_FALSE(console->_butOutput->visible);
    Headless::click(185, 10);
    Headless::step();
    EXPECT_TRUE(console->get_debug());

    // The run button at bar x 20, window x 205, starts and stops the engine while the console
    // keeps its paused view.
    Headless::click(205, 10);
    Headless::step();
    EXPECT_FALSE(engine->paused) << "play runs the engine";
    EXPECT_TRUE(console->get_paused()) << "the paused view stays";
    updates = engine->updates;
    // The version of the entity-box graphics tells whether they were redrawn in a frame.
    const platform::Graphics& boxes = console->_entScreen->graphics();
    std::uint64_t drawn = boxes.version();
    Headless::step();
    EXPECT_EQ(engine->updates, updates + 1);
    EXPECT_TRUE(console->_butPause->visible);
    EXPECT_FALSE(console->_layerList->visible) << "the layer list only while the engine is stopped";
    EXPECT_NE(boxes.version(), drawn) << "while it runs, the inspector redraws its boxes every frame";
    Headless::click(205, 10);
    Headless::step();
    EXPECT_TRUE(engine->paused);
    drawn = boxes.version();
    Headless::step(2);
    EXPECT_EQ(boxes.version(), drawn) << "stopped, it draws only when something moves";
}

// The track runs from y 64 to 564, so a press at its middle, 314, gives a scroll of 0.5, and any
// point past its end gives 1.
TEST_F(ConsoleInteraction, TheLogScrollsByItsBarWhenLongerThanTheView) {
    TearDown();
    test::resetEverything();
    ConsoleTest::SetUp();
    startConsole(420, 568); // big layout: 30 lines in view, the track from y 64 to 564
    for (int i = 1; i < 30; ++i)
        console->log({"line " + std::to_string(i)});
    pauseWithKey();
    console->set_debug(false);
    Headless::step();
    // Thirty lines fill the 30-line view exactly, so the first press must not start scrolling.
    ASSERT_EQ(console->LOG.size(), 30u);

    Headless::mouseDown(16, 314);
    Headless::step();
    EXPECT_FALSE(console->_scrolling) << "a log that fits does not scroll";
    Headless::mouseUp(16, 314);
    Headless::step();

    // Ten more lines make the log longer than the view.
    for (int i = 30; i < 40; ++i)
        console->log({"line " + std::to_string(i)});
    // x 40 is beside the track and x 16 is on it.
    Headless::mouseDown(40, 314);
    Headless::step();
    EXPECT_FALSE(console->_scrolling) << "beside the track";
    Headless::mouseUp(40, 314);
    Headless::step();

    Headless::mouseDown(16, 314);
    Headless::step();
    EXPECT_TRUE(console->_scrolling);
    // The scroll value follows the press one frame later.
    Headless::step();
    EXPECT_DOUBLE_EQ(console->_logScroll, 0.5);
    Headless::mouseMove(16, 700);
    Headless::step();
    EXPECT_DOUBLE_EQ(console->_logScroll, 1);
    std::string text = console->_logReadText1->get_text();
    EXPECT_EQ(text.substr(0, 7), "line 10") << "the newest 30 lines";
    EXPECT_EQ(text.substr(text.size() - 8), "line 39\n");
    Headless::mouseUp(16, 700);
    Headless::step();
    EXPECT_FALSE(console->_scrolling);
}
