// What the console writes and draws: log lines, trace capture, the watch list and the read-out of a
// selection, the frame-rate, memory and entity texts, the log panel in both forms, the entity lists and
// the colours of the entity boxes.
#include "ConsoleTestSupport.h"

#include "engine/LogText.h"
#include "engine/debug/ConsoleSupport.h"
#include "engine/masks/Circle.h"
#include "platform/Assets.h"
#include "platform/Lib.h"

#include <cstdio>

using namespace quarrow;
using namespace consoletest;
using platform::Headless;

namespace {

using ConsoleReadouts = ConsoleTest;

/// An entity with a field of its own that the watch list can name.
class Mover : public Entity {
public:
    using Entity::Entity;
    // The extra field, answered by name; any other name goes to Entity's own getField.
    double speed = 2.5;
    std::optional<double> getField(std::string_view name) const override {
        if (name == "speed") return speed;
        return Entity::getField(name);
    }
};

} // namespace

// log joins its values with one space and splits the result at each newline. "end\n" gives "end"
// and an empty line, no values give one empty line, and {"x", "\ny"} gives "x " and "y", because
// the space comes before the break.
TEST_F(ConsoleReadouts, LogJoinsValuesAndSplitsLines) {
    startConsole();
    struct Case {
        std::vector<std::string> values;
        std::vector<std::string> lines;
    };
    for (const Case& c : {Case{{"a", "null", "3"}, {"a null 3"}}, Case{{"one\ntwo"}, {"one", "two"}},
                          Case{{"end\n"}, {"end", ""}}, Case{{}, {""}}, Case{{"x", "\ny"}, {"x ", "y"}}}) {
        console->LOG.clear();
        console->log(c.values);
        EXPECT_EQ(console->LOG, c.lines);
    }
    console->LOG.clear();
    // A null C string is written as "null".
    const char* none = nullptr;
    logtext::log("a", none, 3);
    EXPECT_EQ(console->LOG, (std::vector<std::string>{"a null 3"}));
    EXPECT_EQ(console->_logReadText1->get_text(), "a null 3")
        << "the running panel shows the newest line at once";
}

// Without capture, a trace is printed as "file:line: message". With capture, it is logged as
// "Stem(line): message", printed once in that form, and kept as one entry even across newlines.
TEST_F(ConsoleReadouts, TraceCaptureSendsTracesToTheLogAndPrintsThemOnce) {
    startEngine();
    auto c = std::make_shared<OpenConsole>();
    QRW::_console = c;
    c->enable();
    testing::internal::CaptureStdout();
    platform::trace("a.B", 7, "before");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a.B:7: before\n")
        << "without capture, traces go to standard output";
    // enable() without capture still gives the console its one log line.
    EXPECT_EQ(c->LOG.size(), 1u);

    QRW::_console.reset();
    c.reset();
    c = std::make_shared<OpenConsole>();
    QRW::_console = c;
    c->enable(TraceCapture::Yes);
    testing::internal::CaptureStdout();
    platform::trace("engine/masks/Grid.cpp", 42, "hi");
    // PLATFORM_TRACE sits on the next line, so the expected line number is one past this one.
    const int traceLine = __LINE__ + 1;
    PLATFORM_TRACE("ready");
    std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(c->LOG.size(), 3u);
    // The stem drops the directory and the extension: engine/masks/Grid.cpp becomes Grid.
    EXPECT_EQ(c->LOG[1], "Grid(42): hi");
    EXPECT_EQ(c->LOG[2], "ConsoleReadoutsTest(" + std::to_string(traceLine) + "): ready")
        << "the class is named by the source file's stem";
    EXPECT_EQ(printed, "Grid(42): hi\n" + c->LOG[2] + "\n") << "printed once, in the console's form";
    testing::internal::CaptureStdout();
    // A failing asset load traces too, so the newest log line starts with "Assets(".
    EXPECT_FALSE(platform::Assets::getBytes("no/such/asset.bin"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(c->LOG.back().rfind("Assets(", 0), 0u) << c->LOG.back();
    testing::internal::CaptureStdout();
    c->traceLog("two\nlines", "x.Y", 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(c->LOG.back(), "x.Y(1): two\nlines") << "a trace stays one line";

    // A console that is gone gives the trace output back.
    QRW::_console.reset();
    c.reset();
    testing::internal::CaptureStdout();
    platform::trace("a.B", 8, "after");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a.B:8: after\n");
}

// The watch list starts with x and y. watch appends in call order, keeps duplicates and ignores an
// empty list.
TEST_F(ConsoleReadouts, WatchAddsNamesInOrder) {
    std::shared_ptr<Console> c = QRW::get_console();
    EXPECT_EQ(c->WATCH_LIST, (std::vector<std::string>{"x", "y"}));
    c->watch({"alpha"});
    logtext::watch("a", "b");
    c->watch({});
    c->watch({"alpha"});
    EXPECT_EQ(c->WATCH_LIST, (std::vector<std::string>{"x", "y", "alpha", "a", "b", "alpha"}));
}

// The read-out shows the mouse and the camera, then, for one selected entity, its class and each
// watched field it has.
TEST_F(ConsoleReadouts, TheReadOutNamesOneSelectedEntityAndItsWatchedFields) {
    startConsole();
    auto mover = std::make_shared<Mover>(100, 200);
    mover->followCamera = true;
    scene->add(mover);
    auto other = addEntity(150, 260);
    Headless::step();
    logtext::watch("speed", "missing");
    QRW::camera->x = 2.5;
    pauseWithKey();

    console->SELECT_LIST = {mover};
    console->updateDebugRead();
    EXPECT_EQ(console->_debReadText1->get_text(),
              "Mouse: 2, 0\nCamera: 2.5, 0\n\n- " + mover->get_class() + " -\n\nx: 100\ny: 200\nspeed: 2.5")
        << "stored fields, not the positions as read; a name the entity lacks is left out";

    // With two selected, the read-out lists no fields and ends with the count.
    console->SELECT_LIST = {mover, other};
    console->updateDebugRead();
    std::string text = console->_debReadText1->get_text();
    EXPECT_EQ(text.substr(text.size() - 13), "\n\nSelected: 2");

    // The panel hugs its text and sits on the window's bottom edge.
    const auto& body = *console->_debReadText1;
    // The width is the text width plus 4, with a minimum of 80. The height is 24 + text height +
    // 4, and the panel's y is the 568-pixel window height minus that height, truncated to int.
    EXPECT_EQ(body.get_width(), std::max(body.get_textWidth() + 4, 80.0));
    EXPECT_EQ(body.get_height(), 24 + body.get_textHeight() + 4);
    EXPECT_EQ(console->_debRead->y, static_cast<int>(568 - body.get_height()));
    EXPECT_EQ(body.getTextFormat().size, 8) << "small layout";
}

TEST_F(ConsoleReadouts, FrameRateMemoryAndEntityTexts) {
    struct Case {
        int windowWidth;
        double bytes;
        std::string memory;
    };
    for (const Case& c :
         {Case{480, 1572864, "Mem: 1.5MB"}, Case{320, 1572864, "1.5MB"},
          Case{480, 12.34 * 1024 * 1024, "Mem: 12.34MB"}, Case{480, 12 * 1024 * 1024, "Mem: 12MB"}}) {
        SCOPED_TRACE(c.memory);
        startConsole(c.windowWidth, 568);
        console->bytesInUse = c.bytes;
        QRW::frameRate = 59.9;
        QRW::_updateTime = 3;
        QRW::_renderTime = 4;
        QRW::_systemTime = 5;
        QRW::_gameTime = 12;
        console->updateFPSRead();
        EXPECT_EQ(console->_fpsReadText->get_text(), "FPS: 59");
        EXPECT_EQ(console->_fpsInfoText0->get_text(), "Update: 3ms\nRender: 4ms");
        EXPECT_EQ(console->_fpsInfoText1->get_text(), "System: 5ms\nGame: 12ms");
        EXPECT_EQ(console->_memReadText->get_text(), c.memory);
        // Each case starts its own console, so the fixture is torn down and set up again between
        // cases.
        TearDown();
        test::resetEverything();
        SetUp();
    }

    startConsole();
    for (int i = 0; i < 27; ++i)
        scene->add(std::make_shared<Entity>());
    // Two frames let the count text catch up with the added entities.
    Headless::step(2);
    EXPECT_EQ(console->_entReadText->get_text(), "27 Entities");
    scene->removeAll();
    scene->add(std::make_shared<Entity>());
    Headless::step(2);
    EXPECT_EQ(console->_entReadText->get_text(), "1 Entities");
}

TEST_F(ConsoleReadouts, ThePausedLogShowsAWindowOfLinesAndTheRunningPanelTheNewest) {
    startConsole(420, 568); // 30 lines in view
    console->LOG.clear();
    console->updateLog();
    EXPECT_EQ(console->_logReadText1->get_text(), "") << "running, an empty log shows an empty line";

    pauseWithKey();
    console->set_debug(false);
    EXPECT_EQ(console->_logReadText1->get_text(), "");
    std::set<std::uint32_t> drawn = colours(console->_logRead->graphics());
    EXPECT_TRUE(drawn.count(0x202020)) << "the track";
    EXPECT_FALSE(drawn.count(0xFFFFFF)) << "no thumb";

    for (int i = 0; i < 40; ++i)
        console->LOG.push_back("line " + std::to_string(i));
    console->_logScroll = 0.5;
    console->updateLog();
    std::string expected;
    for (int i = 5; i < 35; ++i)
        expected += "line " + std::to_string(i) + "\n";
    EXPECT_EQ(console->_logReadText1->get_text(), expected);
    EXPECT_TRUE(colours(console->_logRead->graphics()).count(0xFFFFFF)) << "a thumb for a longer log";
    EXPECT_EQ(console->_logRead->y, 40);
    EXPECT_EQ(console->_logReadText1->x, 32);
    EXPECT_EQ(console->_logReadText1->y, 24);
    EXPECT_EQ(console->_logReadText1->get_height(), 508);

    // A second pauseWithKey brings back the running panel: one 20-high line at y 528 holding the
    // newest entry.
    pauseWithKey();
    EXPECT_EQ(console->_logReadText1->get_text(), "line 39");
    EXPECT_EQ(console->_logRead->y, 528);
    EXPECT_EQ(console->_logReadText1->get_height(), 20);
}

// A 50-high window has room for no line, so a scroll of 1 over five lines must show an empty text
// rather than read beyond the log.
TEST_F(ConsoleReadouts, ALogTooLongForATinyWindowReadsNothingPastItsEnd) {
    startConsole(320, 50); // no room for any line
    for (int i = 0; i < 5; ++i)
        console->log({"line"});
    pauseWithKey();
    console->set_debug(false);
    console->_logScroll = 1;
    console->updateLog();
    EXPECT_EQ(console->_logReadText1->get_text(), "");
}

// LAYER_LIST counts entities per layer, hidden layers included, and ENTITY_LIST holds all four.
// SCREEN_LIST keeps only entities on shown layers whose box overlaps the view: edge at −5 with
// width 10 reaches x 5, while offScreen at −100 does not.
TEST_F(ConsoleReadouts, TheEntityListsCountEveryLayerButShowOnlyWhatIsOnScreen) {
    startConsole();
    auto shown = addEntity(100, 200, 10, 10, 3);
    auto hiddenLayer = addEntity(120, 200, 10, 10, 7);
    auto offScreen = addEntity(-100, 200, 10, 10, 3);
    auto edge = addEntity(-5, 200, 10, 10, 3); // its box reaches the view
    scene->showLayer(7, false);
    Headless::step();
    pauseWithKey();
    EXPECT_EQ(console->LAYER_LIST, (std::map<int, int>{{3, 3}, {7, 1}}));
    EXPECT_EQ(alive(console->SCREEN_LIST), (std::vector<Entity*>{shown.get(), edge.get()}));
    EXPECT_EQ(alive(console->ENTITY_LIST).size(), 4u);

    // A layer that empties keeps its key with count 0.
    scene->remove(hiddenLayer);
    console->stepFrame();
    EXPECT_EQ(console->LAYER_LIST, (std::map<int, int>{{3, 3}, {7, 0}}));
}

// The lists are fetched again only when the entity count changes. With one entity out and one in,
// that count stays the same, yet the released entity must not survive in any list or in the
// read-out.
TEST_F(ConsoleReadouts, AnEntityReplacedBetweenFetchesIsNeverReadAfterItIsGone) {
    startConsole();
    auto first = addEntity(100, 200);
    Headless::step();
    pauseWithKey();
    Headless::click(205, 10); // play: the engine runs inside the paused view
    Headless::step();
    ASSERT_FALSE(engine->paused);
    console->SELECT_LIST = {first};

    // One leaves and one joins in the same frame: the count stays, so the list is not fetched again.
    scene->remove(first);
    first.reset();
    auto second = addEntity(150, 200);
    Headless::step(2);
    // first was released and second came after the last fetch, so no live entity remains in the
    // list.
    EXPECT_EQ(alive(console->ENTITY_LIST), std::vector<Entity*>{});
    EXPECT_TRUE(console->SCREEN_LIST.empty());
    EXPECT_TRUE(console->SELECT_LIST.empty());
    EXPECT_EQ(console->_debReadText1->get_text().find("Selected"), std::string::npos);
}

// Unselected entities get a red box and a green circle, selected ones a white box and circle;
// width 0 leaves only the circle.
TEST_F(ConsoleReadouts, BoxColoursTellSelectedFromUnselectedAndMasksAreBlue) {
    startConsole();
    auto e = addEntity(100, 200);
    Headless::step();
    pauseWithKey();
    const platform::Graphics& g = console->_entScreen->graphics();

    struct Case {
        const char* what;
        int width;
        bool select;
        std::set<std::uint32_t> colours;
    };
    for (const Case& c : {Case{"unselected: red box, green circle", 10, false, {0xFF0000, 0x00FF00}},
                          Case{"selected: white box and circle", 10, true, {0xFFFFFF}},
                          Case{"no size: only the circle", 0, false, {0x00FF00}}}) {
        e->width = c.width;
        console->SELECT_LIST.clear();
        if (c.select) console->SELECT_LIST.push_back(e);
        console->renderEntities();
        EXPECT_EQ(colours(g), c.colours) << c.what;
    }

    e->width = 10;
    // A circle mask is drawn as a blue outline only while debugDraw is on. set_debugDraw redraws
    // at once, since the colours are checked without another renderEntities call.
    e->set_mask(std::make_shared<masks::Circle>(4));
    console->SELECT_LIST.clear();
    console->set_debugDraw(true);
    EXPECT_TRUE(colours(g).count(0x0000FF)) << "the mask outline";
    console->set_debugDraw(false);
    EXPECT_FALSE(colours(g).count(0x0000FF));
    EXPECT_TRUE(colours(g).count(0xFF0000));
}

TEST_F(ConsoleReadouts, TheLogAndTheReadOutsWriteNumbersWithFifteenSignificantDigits) {
    startConsole();
    auto e = addEntity(0, 0);
    Headless::step();
    pauseWithKey();
    console->SELECT_LIST = {e};
    struct Case {
        double value;
        const char* text;
    };
    for (Case c : {Case{3.0, "3"}, Case{2.5, "2.5"}, Case{100000.0, "100000"}, Case{0.0001, "0.0001"},
                   Case{0.1 + 0.2, "0.3"}, Case{1.0 / 60, "0.0166666666666667"}, Case{1e21, "1e+21"},
                   Case{123456789.125, "123456789.125"}, Case{-0.5, "-0.5"}}) {
        SCOPED_TRACE(c.text);
        console->LOG.clear();
        logtext::log(c.value);
        EXPECT_EQ(console->LOG, (std::vector<std::string>{c.text}));
        e->x = c.value;
        console->updateDebugRead();
        const std::string readOut = console->_debReadText1->get_text();
        // The value must appear between the "x: " label and a line break, so the read-out writes
        // it in the same form as the log.
        EXPECT_NE(readOut.find(std::string("\nx: ") + c.text + "\n"), std::string::npos) << readOut;
    }
}

// Only Linux builds check the figure, which must be positive.
TEST(ConsoleSupport, ProcessMemory) {
#if defined(__linux__)
    EXPECT_GT(consolesupport::processMemory(), 0) << "the process's resident memory";
#endif
}
