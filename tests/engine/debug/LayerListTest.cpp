// The console's layer list: rows per layer in ascending order with their counts, the "Masks" row after
// them, the icons, the panel's edge, and clicks that hide and show layers or switch mask drawing.
#include "ConsoleTestSupport.h"

#include "engine/debug/LayerLabel.h"
#include "engine/debug/MaskLabel.h"
#include "engine/masks/Circle.h"

using namespace quarrow;
using namespace consoletest;
using platform::Headless;

namespace {

using LayerListTest = ConsoleTest;

/// The texts and y positions of a list's rows, in display order.
std::vector<std::pair<std::string, double>> rows(const LayerList& list) {
    // Only VisibleLabel children count, so both the layer rows and the Masks row are collected in
    // child order with their text and y.
    std::vector<std::pair<std::string, double>> out;
    for (const auto& child : list.children())
        if (auto* row = dynamic_cast<VisibleLabel*>(child.get()))
            out.emplace_back(row->label->get_text(), row->y);
    return out;
}

/// Whether the row shows the open eye (and only it).
bool showsOpenEye(const VisibleLabel& row) {
    // A row holds exactly one of its two icons as a child at a time; this checks that the active
    // one is present and the inactive one absent.
    return row.contains(row.active.get()) && !row.contains(row.inactive.get());
}

/// The window point at the middle of a row's icon.
platform::Point iconCentre(const VisibleLabel& row) {
    return row.localToGlobal(platform::Point(10, 10));
}

// A press and release on the same point in successive frames, which the list counts as a click.
void clickAt(const platform::Point& p) {
    Headless::mouseDown(p.x, p.y);
    Headless::step();
    Headless::mouseUp(p.x, p.y);
    Headless::step();
}

} // namespace

// A new list is 250 by 400 and has no Masks row until set is first called.
TEST_F(LayerListTest, RowsListLayersWithEntitiesInAscendingOrderThenMasks) {
    startEngine();
    LayerList list;
    EXPECT_EQ(list.get_width(), 250);
    EXPECT_EQ(list.get_height(), 400);
    EXPECT_EQ(list.maskLabel(), nullptr) << "made by the first set";

    struct Case {
        std::map<int, int> counts;
        std::vector<std::pair<std::string, double>> rows;
    };
    // Rows are spaced 20 apart from y 5. Layers with a count of 0 get no row, negative layers come
    // first, and the Masks row follows the last layer row.
    for (const Case& c :
         {Case{{{10, 3}, {-5, 1}, {2, 0}}, {{"Layer -5 [1]", 5}, {"Layer 10 [3]", 25}, {"Masks", 45}}},
          Case{{}, {{"Masks", 5}}}, Case{{{2, 0}}, {{"Masks", 5}}},
          Case{{{0, 27}}, {{"Masks", 25}, {"Layer 0 [27]", 5}}}}) {
        list.set(c.counts);
        std::vector<std::pair<std::string, double>> got = rows(list);
        std::vector<std::pair<std::string, double>> expected = c.rows;
        // Both sides are sorted by y because the child order need not match the display order; the
        // ascending layer order shows only in the y positions.
        std::sort(got.begin(), got.end(), [](auto& a, auto& b) { return a.second < b.second; });
        std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.second < b.second; });
        EXPECT_EQ(got, expected);
    }
    const MaskLabel* masks = list.maskLabel().get();
    // After one more set, a single layer row remains and the Masks row object is reused.
    list.set({{1, 1}});
    EXPECT_EQ(list.maskLabel().get(), masks) << "the Masks row is made once and kept";
    EXPECT_EQ(list.labels().size(), 1u);
}

TEST_F(LayerListTest, ARowIsAnIconAndAText) {
    startEngine();
    LayerLabel row(-3, platform::TextFormat("", 16, 0xFFFFFF));
    EXPECT_EQ(row.label->get_text(), "Layer -3 [0]");
    EXPECT_EQ(row.set_count(12), 12);
    EXPECT_EQ(row.label->get_text(), "Layer -3 [12]");
    // The row is inset 6 pixels and its text starts at x 24, to the right of the 20-pixel icon.
    EXPECT_EQ(row.x, 6);
    EXPECT_EQ(row.label->x, 24);
    EXPECT_EQ(row.label->y, 2);
    EXPECT_EQ(row.label->get_width(), 150);
    EXPECT_EQ(row.label->get_height(), 14);
    EXPECT_FALSE(row.label->selectable);
    EXPECT_EQ(row.active->bitmapData, images["graphics/debug/console_visible.png"]);
    EXPECT_EQ(row.inactive->bitmapData, images["graphics/debug/console_hidden.png"]);
    EXPECT_TRUE(showsOpenEye(row));

    int children = row.numChildren();
    // set_display returns the state it leaves. Setting the current state again adds no icon, and
    // switching swaps the two icons without changing the child count.
    EXPECT_TRUE(row.set_display(true));
    EXPECT_EQ(row.numChildren(), children) << "the same state adds no second icon";
    EXPECT_FALSE(row.set_display(false));
    EXPECT_TRUE(row.contains(row.inactive.get()));
    EXPECT_FALSE(row.contains(row.active.get()));
    EXPECT_EQ(row.numChildren(), children);

    MaskLabel masks(platform::TextFormat("", 16, 0xFFFFFF));
    EXPECT_EQ(masks.label->get_text(), "Masks");
}

TEST_F(LayerListTest, LayerSortIsAscendingEvenAtTheEndsOfTheRange) {
    startEngine();
    LayerList list;
    // For ordinary values the result is the difference (10 - (-5) = 15). At the ends of the int
    // range that difference would overflow, so only the sign is checked there.
    EXPECT_EQ(list.layerSort(10, -5), 15);
    EXPECT_EQ(list.layerSort(-5, 10), -15);
    EXPECT_GT(list.layerSort(QRW::INT_MAX_VALUE, QRW::INT_MIN_VALUE), 0);
    EXPECT_LT(list.layerSort(QRW::INT_MIN_VALUE, QRW::INT_MAX_VALUE), 0);
    // With the two extreme layers, the first child row is the lowest layer and it sits at the top,
    // y 5.
    list.set({{QRW::INT_MAX_VALUE, 1}, {QRW::INT_MIN_VALUE, 1}});
    std::vector<std::pair<std::string, double>> got = rows(list);
    EXPECT_EQ(got[0].first, "Layer -2147483648 [1]");
    EXPECT_EQ(got[0].second, 5);
}

// Twenty-two layers at 20-pixel spacing put layer 19 at y 385 and layer 20 at y 405. A row is
// visible exactly when its top lies above the panel height of 400.
TEST_F(LayerListTest, RowsBelowThePanelAreNotSeen) {
    startEngine();
    LayerList list;
    std::map<int, int> counts;
    for (int layer = 0; layer < 22; ++layer)
        counts[layer] = 1;
    list.set(counts);
    for (const auto& [layer, row] : list.labels())
        EXPECT_EQ(row->visible, row->y < 400) << row->y;
    EXPECT_TRUE(list.labels().at(19)->visible) << "y 385, partly inside";
    EXPECT_FALSE(list.labels().at(20)->visible) << "y 405";
    EXPECT_FALSE(list.maskLabel()->visible) << "y 445";
}

TEST_F(LayerListTest, ClickingAHiddenLayersRowShowsItAndRendersAtOnce) {
    startConsole();
    // Layer 5 is hidden before the pause, so the inspector's screen list starts with only the
    // entity on layer 2.
    auto shown = addEntity(100, 450, 10, 10, 2);
    auto hidden = addEntity(150, 450, 10, 10, 5);
    scene->showLayer(5, false);
    Headless::step();
    pauseWithKey();
    ASSERT_TRUE(console->_layerList->visible);
    const LayerLabel& row = *console->_layerList->labels().at(5);
    EXPECT_FALSE(showsOpenEye(row));
    EXPECT_TRUE(showsOpenEye(*console->_layerList->labels().at(2)));
    EXPECT_EQ(alive(console->SCREEN_LIST), (std::vector<Entity*>{shown.get()}));

    // The engine is paused, so any render counted after the click comes from the layer list
    // itself.
    int renders = engine->renders;
    platform::Point at = iconCentre(row);
    Headless::mouseDown(at.x, at.y);
    Headless::step();
    Headless::mouseUp(at.x, at.y);
    Headless::step(); // the click arrives with the release, before this frame
    EXPECT_TRUE(scene->layerVisible(5));
    EXPECT_TRUE(showsOpenEye(row));
    EXPECT_EQ(engine->renders, renders + 1) << "rendered at once although the engine is paused";
    EXPECT_EQ(alive(console->SCREEN_LIST), (std::vector<Entity*>{shown.get(), hidden.get()}))
        << "the entities of the shown layer join the inspector";

    // Clicking the row for layer 2 hides that layer and drops its entity from the screen list.
    clickAt(iconCentre(*console->_layerList->labels().at(2)));
    EXPECT_FALSE(scene->layerVisible(2));
    EXPECT_EQ(alive(console->SCREEN_LIST), (std::vector<Entity*>{hidden.get()}));
}

TEST_F(LayerListTest, TheMasksRowSwitchesMaskDrawing) {
    startConsole();
    auto e = addEntity(100, 450);
    e->set_mask(std::make_shared<masks::Circle>(4));
    Headless::step();
    pauseWithKey();
    const MaskLabel& masks = *console->_layerList->maskLabel();
    // Mask drawing starts on, and the blue 0x0000FF in the inspector's drawing is the circle
    // mask's outline.
    EXPECT_TRUE(console->debugDraw);
    EXPECT_TRUE(colours(console->_entScreen->graphics()).count(0x0000FF));

    clickAt(iconCentre(masks));
    EXPECT_FALSE(console->debugDraw);
    EXPECT_FALSE(showsOpenEye(masks));
    EXPECT_FALSE(colours(console->_entScreen->graphics()).count(0x0000FF)) << "boxes redrawn without masks";

    // A click 40 pixels right of the icon lands on the text and also switches mask drawing, so the
    // whole row responds, not only the icon.
    clickAt(platform::Point(iconCentre(masks).x + 40, iconCentre(masks).y)); // on the text
    EXPECT_TRUE(console->debugDraw);
    EXPECT_TRUE(showsOpenEye(masks));
}

TEST_F(LayerListTest, ClicksCountOnlyWhileTheListIsShownAndOnARow) {
    startConsole();
    addEntity(100, 450, 10, 10, 2);
    Headless::step();
    pauseWithKey();
    platform::Point rowIcon = iconCentre(*console->_layerList->labels().at(2));

    // A press on a row released elsewhere is no click.
    Headless::mouseDown(rowIcon.x, rowIcon.y);
    Headless::step();
    Headless::mouseUp(rowIcon.x, rowIcon.y + 60);
    Headless::step();
    EXPECT_TRUE(scene->layerVisible(2));

    // Running, the list is hidden and deaf.
    pauseWithKey();
    ASSERT_FALSE(console->_layerList->visible);
    clickAt(rowIcon);
    EXPECT_TRUE(scene->layerVisible(2));
}
