// Graphic lists: adding and removing children, their activity, and the point and camera each child is
// drawn with, in order.
#include "GraphicsTestSupport.h"

#include "engine/graphics/Graphiclist.h"
#include "engine/graphics/Image.h"

using namespace quarrow;
using gfxtest::GraphicsTest;

namespace {

/// Records what it is asked to draw into a shared log.
class Marker : public Graphic {
public:
    // The log may be null; note then keeps the point and camera but logs nothing. The software
    // flag becomes the inherited blit, which a list compares between the children added to it.
    Marker(std::vector<std::string>* log, std::string name, bool software = false)
        : _log(log), _name(std::move(name)) {
        blit = software;
    }
    void update() override { ++updates; }
    // Both drawing paths end in note, so a test can drive the list through render or renderAtlas
    // and read the same record.
    void render(platform::BitmapData&, const platform::Point& p, const platform::Point& c) override { note(p, c); }
    void renderAtlas(int, const platform::Point& p, const platform::Point& c) override { note(p, c); }
    int updates = 0;
    platform::Point point, camera;

private:
    void note(const platform::Point& p, const platform::Point& c) {
        point = p;
        camera = c;
        if (_log) _log->push_back(_name);
    }
    std::vector<std::string>* _log;
    std::string _name;
};

// Every marker made here appends to this one log, and nothing clears it between draws, so a test
// that draws more than once clears it itself.
class GraphiclistTest : public GraphicsTest {
protected:
    std::vector<std::string> log;
    std::shared_ptr<Marker> marker(const std::string& name, bool software = false) {
        return std::make_shared<Marker>(&log, name, software);
    }
};

// The list holds a, hidden, b and a again, so duplicates count and there are 4 entries. The hidden
// child is counted but never drawn, so the log reads a, b, a. remove(a) drops both copies and
// leaves hidden and b, and renderList hands over only b.
TEST_F(GraphiclistTest, ChildrenAreDrawnInOrderOfAddition) {
    auto a = marker("a"), b = marker("b"), hidden = marker("hidden");
    hidden->set_visible(false);
    Graphiclist list({a, hidden, b});
    list.add(a);
    EXPECT_EQ(list.get_count(), 4);
    list.renderAtlas(0, platform::Point(), platform::Point());
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"})) << "a twice, the hidden child not at all";
    list.remove(a);
    EXPECT_EQ(list.get_count(), 2) << "every occurrence goes";

    std::vector<Graphic*> handed;
    list.renderList([&](Graphic& g) { handed.push_back(&g); }, platform::Point(), platform::Point());
    EXPECT_EQ(handed, (std::vector<Graphic*>{b.get()}));
}

// A software child sets the list's blit. The hardware child then throws and is not kept, so the
// count stays 1. After removeAll a hardware child is accepted and sets blit to false. Adding
// nullptr gives back nullptr.
TEST_F(GraphiclistTest, TheFirstChildFixesTheDrawingMode) {
    Graphiclist list;
    list.add(marker("soft", true));
    try {
        list.add(marker("hard"));
        FAIL() << "a hardware child joined a software list";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Can't add graphic objects with different render methods.");
    }
    EXPECT_EQ(list.get_count(), 1);
    EXPECT_TRUE(list.blit);
    list.removeAll();
    list.add(marker("hard"));
    EXPECT_FALSE(list.blit);
    EXPECT_EQ(list.add(nullptr), nullptr);
}

// Outer already holds inner, so adding outer to inner would close a loop; it is refused like
// adding outer to itself, and the refused child is not kept.
TEST_F(GraphiclistTest, AListCannotHoldItself) {
    auto outer = std::make_shared<Graphiclist>();
    auto inner = std::make_shared<Graphiclist>();
    outer->add(inner);
    EXPECT_THROW(outer->add(outer), std::invalid_argument);
    EXPECT_THROW(inner->add(outer), std::invalid_argument) << "through a nested list as well";
    EXPECT_EQ(inner->get_count(), 0);
}

TEST_F(GraphiclistTest, RemoveAtTakesTheTruncatingRemainder) {
    struct Case {
        int index;
        std::vector<std::string> left;
    };
    // With three children the index is reduced by the truncating %. -1 % 3 is -1, which matches no
    // child, so nothing goes; 3 % 3 and -3 % 3 are 0 and remove a; 1 removes b.
    for (const Case& c : {Case{-1, {"a", "b", "c"}}, Case{3, {"b", "c"}}, Case{-3, {"b", "c"}}, Case{1, {"a", "c"}}}) {
        auto a = marker("a"), b = marker("b"), c2 = marker("c");
        b->active = true;
        Graphiclist list({a, b, c2});
        // Set false first, so the check below shows activity recomputed from the children: only b
        // is active, so the list ends inactive exactly when b was removed.
        list.active = false;
        list.removeAt(c.index);
        log.clear();
        list.renderAtlas(0, platform::Point(), platform::Point());
        EXPECT_EQ(log, c.left) << "index " << c.index;
        EXPECT_EQ(list.active, c.index != 1) << "activity is recomputed, also when nothing went";
    }
    Graphiclist list({marker("a")});
    // After a removal get_children returns another array, so a reference taken before the removal
    // is not the current children.
    const auto* before = &list.get_children();
    list.removeAt();
    EXPECT_EQ(list.get_count(), 0);
    EXPECT_NE(&list.get_children(), before) << "the child array is another one after a removal";
}

// The list is active while any child is: adding the active busy child turns it on and removing it
// turns it off. resume and removeAll set the flag directly.
TEST_F(GraphiclistTest, ActivityAndUpdates) {
    auto idle = marker("idle"), busy = marker("busy");
    busy->active = true;
    Graphiclist list({idle});
    EXPECT_FALSE(list.active);
    list.add(busy);
    EXPECT_TRUE(list.active);
    list.update();
    EXPECT_EQ(busy->updates, 1);
    EXPECT_EQ(idle->updates, 0) << "an inactive child is not updated";
    list.remove(busy);
    EXPECT_FALSE(list.active);
    list.resume();
    EXPECT_TRUE(list.active);
    EXPECT_FALSE(idle->active) << "pause and resume touch the list only";
    list.removeAll();
    EXPECT_FALSE(list.active);
}

TEST_F(GraphiclistTest, ChildrenGetTheListsOffsetAndScrolledCamera) {
    auto relative = marker("relative"), fixed = marker("fixed");
    fixed->relative = false;
    Graphiclist list({relative, fixed});
    list.set_x(10);
    list.set_y(5);
    // A relative child gets point plus the list's x and y, 100 + 10 and 100 + 5; a child with
    // relative false gets 0, 0. Both get the camera scaled by scroll: 40 × 0.5 = 20 and 20 × 0.5 =
    // 10.
    list.scrollX = list.scrollY = 0.5;
    platform::Point point(100, 100), camera(40, 20);
    list.renderAtlas(0, point, camera);
    EXPECT_EQ(relative->point, platform::Point(110, 105));
    EXPECT_EQ(fixed->point, platform::Point(0, 0));
    EXPECT_EQ(relative->camera, platform::Point(20, 10));
    EXPECT_EQ(fixed->camera, platform::Point(20, 10));
    EXPECT_EQ(point, platform::Point(100, 100)) << "the caller's objects are left alone";
    EXPECT_EQ(camera, platform::Point(40, 20));
}

TEST_F(GraphiclistTest, ImagesOfAListOverlapInOrder) {
    for (RenderMode mode : {RenderMode::BUFFER, RenderMode::HARDWARE}) {
        resetAtlases();
        QRW::renderMode = mode;
        auto red = Image::createRect(4, 4, 0xFF0000);
        auto blue = Image::createRect(4, 4, 0x0000FF);
        blue->set_x(2);
        Scene scene;
        scene.addGraphic(std::make_shared<Graphiclist>(std::vector<std::shared_ptr<Graphic>>{red, blue}), 0, 1, 1);
        scene.updateLists();
        auto frame = gfxtest::renderScene(scene, 8, 6);
        // The expected pixels fit the list sitting one pixel in. Red covers columns 1 to 4 and
        // blue, 2 further right, covers 3 to 6, so column 2 is red only, column 4 is under both
        // and column 6 is blue only.
        EXPECT_EQ(frame->getPixel32(2, 2), 0xFFFF0000u);
        EXPECT_EQ(frame->getPixel32(4, 2), 0xFF0000FFu) << "the later child lies on top";
        EXPECT_EQ(frame->getPixel32(6, 2), 0xFF0000FFu);
    }
}

} // namespace
