// Buttons on the headless stage, driven by injected mouse events: which press, drag and release
// sequences complete a click, what a click does to toggleOn and the sound, and how the parts are drawn
// (read back from the tiles of the frame: order, size, place and colour).
#include "Frames.h"
#include "GameFixture.h"
#include "Pointer.h"

#include "app/Main.h"
#include "engine/QRW.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/graphics/Text.h"
#include "engine/graphics/atlas/AtlasData.h"
#include "game/Button.h"
#include "platform/DisplayObject.h"
#include "platform/Graphics.h"

#include <cmath>
#include <string>
#include <vector>

using namespace gametest;
using quarrow::QRW;
using tessolin::Button;
using tessolin::Main;

namespace {

// The button under test sits at (621, 1000); at screen scale 2 its face is 146 × 146, so its hit box
// spans x 548…693 and y 927…1072.
constexpr int CENTER_X = 621;
constexpr int CENTER_Y = 1000;

/// One drawn tile in logical units, as the frame's batches hold it.
struct Tile {
    // Borrowed from the batch and compared only by identity, against what textureOf returns.
    const platform::BitmapData* texture = nullptr;
    // Position and size are the batch's vertex coordinates divided by the screen's full scale, so
    // they can be checked against the button's own logical numbers.
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    int color = 0; ///< 0xRRGGBB of the tile's colour multipliers
};

// Each test gets a started application, recorded sounds and a fresh, otherwise empty scene, so the
// tiles of a frame are only those of the buttons a test adds.
class ButtonTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        startApplication();
        recordSounds();
        scene = std::make_shared<quarrow::Scene>();
        QRW::set_scene(scene);
        step();
        // Every number in these tests assumes screen scale 2: the 146 face, its 73 half, the hit
        // box bounds and the caption size of 120. An ASSERT in SetUp stops the test before any of
        // them is checked.
        ASSERT_EQ(Main::screenScale, 2.0);
    }

    /// A button at the test position, added to the scene and in it from the next frame.
    std::shared_ptr<Button> addButton(bool isToggle = false, const std::string& icon = "",
                                      const std::string& iconOff = "", const std::string& text = "") {
        // An empty icon name is passed on as an empty string rather than through Main::graphic,
        // and the button then has no icon image; the hit box test relies on that.
        auto made = std::make_shared<Button>(CENTER_X, CENTER_Y, Main::graphic("small_button_bg.png"),
                                             isToggle, icon.empty() ? "" : Main::graphic(icon),
                                             iconOff.empty() ? "" : Main::graphic(iconOff), text);
        scene->add(made);
        step();
        return made;
    }

    /// The tiles of the last frame in drawing order.
    std::vector<Tile> drawnTiles() const {
        // Vertices hold screen pixels; the full scale turns them back into the logical units the
        // button is placed in.
        double sx = QRW::screen->get_fullScaleX();
        double sy = QRW::screen->get_fullScaleY();
        // A colour multiplier of 0 to 1 is rounded to a byte: 0.5 gives 127.5, which lround makes
        // 128.
        auto channel = [](float c) { return static_cast<int>(std::lround(c * 255)); };
        std::vector<Tile> tiles;
        for (const platform::DrawBatch& batch : scene->sprite->graphics().batches()) {
            const auto& v = batch.vertices;
            // Six vertices per tile (two triangles); a trailing group of fewer than six is
            // skipped.
            for (std::size_t i = 0; i + 6 <= v.size(); i += 6) {
                Tile t;
                t.texture = batch.texture.get();
                t.left = v[i].x / sx;
                t.top = v[i].y / sy;
                // Vertex 1 is read as the one to the right of vertex 0 and vertex 5 as the one
                // below it. Width and height depend on that vertex order.
                t.width = (v[i + 1].x - v[i].x) / sx;
                t.height = (v[i + 5].y - v[i].y) / sy;
                // Only the first vertex's colour is read, so a tile is taken to have one colour
                // over all its corners.
                t.color = channel(v[i].r) << 16 | channel(v[i].g) << 8 | channel(v[i].b);
                tiles.push_back(t);
            }
        }
        return tiles;
    }

    /// The texture every image of a game picture draws from.
    static const platform::BitmapData* textureOf(const std::string& file) {
        // A picture with no atlas gives nullptr; the drawing tests assert against that before
        // comparing textures.
        auto data = quarrow::AtlasData::getAtlasDataByName(Main::graphic(file));
        return data ? data->tilesheet().image().get() : nullptr;
    }

    std::shared_ptr<quarrow::Scene> scene;
};

// ---- Clicks ----

enum class Act { Down, Move, Up };
struct MouseEvent {
    Act act;
    int x;
    int y;
};
/// One press sequence: the mouse events of each frame, and the frames in which a click completes.
struct ClickCase {
    // Names the case in SCOPED_TRACE, so a failure says which sequence broke.
    const char* name;
    // Each inner vector is sent in full before one step; an empty one is a frame with no mouse
    // events.
    std::vector<std::vector<MouseEvent>> frames;
    // Zero-based frame indices after whose step button->complete was true, in order.
    std::vector<int> completedIn;
};

// With the centre at (621, 1000) and half a face of 73: 621 - 73 = 548 and 621 + 73 = 694; 1000 -
// 73 = 927 and 1000 + 73 = 1073.
const int L = 548, R = 694, T = 927, B = 1073; // first pixels inside (L, T) and outside (R, B)
// y 1400 is below B (1073), so the OFF events miss the button in any column.
const MouseEvent DOWN_ON{Act::Down, CENTER_X, CENTER_Y}, MOVE_ON{Act::Move, CENTER_X, CENTER_Y},
    UP_ON{Act::Up, CENTER_X, CENTER_Y}, DOWN_OFF{Act::Down, CENTER_X, 1400},
    MOVE_OFF{Act::Move, CENTER_X, 1400}, UP_OFF{Act::Up, CENTER_X, 1400};

// In "two clicks", frame 0 completes on its own. The press in frame 1 completes only with the
// release in frame 2, giving {0, 2}.
const std::vector<ClickCase> CLICK_CASES = {
    {"press and release on it in later frames", {{DOWN_ON}, {}, {UP_ON}, {}}, {2}},
    {"press and release in one frame", {{DOWN_ON, UP_ON}, {}}, {0}},
    {"press on it, drag off and back on, release", {{DOWN_ON}, {MOVE_OFF}, {MOVE_ON}, {UP_ON}, {}}, {}},
    {"press outside, drag on, release", {{DOWN_OFF}, {MOVE_ON}, {UP_ON}, {}}, {}},
    {"press on it, release outside", {{DOWN_ON}, {UP_OFF}, {}}, {}},
    {"two clicks", {{DOWN_ON, UP_ON}, {DOWN_ON}, {UP_ON}}, {0, 2}},
    {"left edge is inside", {{{Act::Down, L, CENTER_Y}, {Act::Up, L, CENTER_Y}}}, {0}},
    {"top edge is inside", {{{Act::Down, CENTER_X, T}, {Act::Up, CENTER_X, T}}}, {0}},
    {"last pixel is inside", {{{Act::Down, R - 1, B - 1}, {Act::Up, R - 1, B - 1}}}, {0}},
    {"right edge is outside", {{{Act::Down, R, CENTER_Y}, {Act::Up, R, CENTER_Y}}}, {}},
    {"bottom edge is outside", {{{Act::Down, CENTER_X, B}, {Act::Up, CENTER_X, B}}}, {}},
};

TEST_F(ButtonTest, AClickCompletesOnlyWhenThePressBeganOnTheButtonAndNeverLeftIt) {
    for (const ClickCase& c : CLICK_CASES) {
        SCOPED_TRACE(c.name);
        // Sounds are cleared and a new button is made for each case, so counts and toggleOn start
        // over.
        sounds.clear();
        auto button = addButton();
        std::vector<int> completed;
        for (std::size_t frame = 0; frame < c.frames.size(); ++frame) {
            for (const MouseEvent& e : c.frames[frame]) {
                if (e.act == Act::Down) mouseDown(e.x, e.y);
                if (e.act == Act::Move) mouseMove(e.x, e.y);
                if (e.act == Act::Up) mouseUp(e.x, e.y);
            }
            step();
            // complete is read after every step, so it must hold in exactly the frames listed and
            // be false in every other frame.
            if (button->complete) completed.push_back(static_cast<int>(frame));
        }
        EXPECT_EQ(completed, c.completedIn);
        EXPECT_FALSE(button->clicked) << "no press is held at the end";
        EXPECT_EQ(count("buttonPress"), static_cast<int>(c.completedIn.size())) << "one sound per click";
        // A new button starts with toggleOn true: no click leaves it true, one click makes it
        // false and two make it true again.
        EXPECT_EQ(button->toggleOn, c.completedIn.size() % 2 == 0) << "toggleOn flips on every click";
        // Removing the button and parking the pointer at (0, 0) keeps a case's leftover hover or
        // press from reaching the next case's button.
        scene->remove(button);
        mouseMove(0, 0);
        step();
    }
}

TEST_F(ButtonTest, ClickedFollowsThePressAndTheScaleFollowsClicked) {
    auto button = addButton(false, "palette_button.png", "", "go");
    mouseDown(CENTER_X, CENTER_Y);
    step();
    EXPECT_TRUE(button->clicked);
    // The held scale is applied to the face, the icon and the caption, not only stored in
    // scaleFactor.
    EXPECT_DOUBLE_EQ(button->scaleFactor, 0.9);
    EXPECT_DOUBLE_EQ(button->normalImage->get_scale(), 0.9);
    EXPECT_DOUBLE_EQ(button->overlayImage->get_scale(), 0.9);
    EXPECT_DOUBLE_EQ(button->overlayText->get_scale(), 0.9);
    mouseMove(CENTER_X, 1400);
    step();
    // Moving off while pressed drops clicked and puts every part back to full size, though the
    // mouse button is still down.
    EXPECT_FALSE(button->clicked) << "leaving the button abandons the press";
    EXPECT_DOUBLE_EQ(button->scaleFactor, 1.0);
    EXPECT_DOUBLE_EQ(button->overlayText->get_scale(), 1.0);
}

TEST_F(ButtonTest, AnInvisibleButtonCompletesSilentlyAndAnInactiveOneNotAtAll) {
    auto button = addButton();
    button->visible = false;
    tap(CENTER_X, CENTER_Y);
    // Invisible, the click still completes and flips toggleOn from true to false, but plays no
    // buttonPress.
    EXPECT_TRUE(button->complete);
    EXPECT_FALSE(button->toggleOn);
    EXPECT_EQ(count("buttonPress"), 0);
    step();
    // complete holds for the frame of the release only; one more step clears it.
    EXPECT_FALSE(button->complete) << "for one frame only";

    // An inactive button is not updated at all: it keeps its flags and ignores the mouse.
    button->visible = true;
    button->active = false;
    mouseDown(CENTER_X, CENTER_Y);
    step();
    EXPECT_FALSE(button->clicked);
    EXPECT_DOUBLE_EQ(button->scaleFactor, 1.0);
    mouseUp(CENTER_X, CENTER_Y);
    step();
    EXPECT_FALSE(button->complete);
    // toggleOn is still false from the invisible click, and the sound count is still 0 from the
    // start of the test.
    EXPECT_FALSE(button->toggleOn);
    EXPECT_EQ(count("buttonPress"), 0);
}

// ---- Drawing ----

TEST_F(ButtonTest, TheIconShownFollowsToggleOnOnlyForAToggle) {
    const platform::BitmapData* on = nullptr;
    const platform::BitmapData* off = nullptr;
    struct Case {
        bool isToggle;
        bool toggleOn;
        bool showsOnIcon;
    };
    // Only a toggle that is off shows the off icon; a plain button shows the on icon whatever
    // toggleOn says.
    for (Case c : {Case{false, true, true}, Case{false, false, true}, Case{true, true, true},
                   Case{true, false, false}}) {
        SCOPED_TRACE(testing::Message() << "isToggle " << c.isToggle << " toggleOn " << c.toggleOn);
        auto button = addButton(c.isToggle, "music_button_on.png", "music_button_off.png");
        on = textureOf("music_button_on.png");
        off = textureOf("music_button_off.png");
        ASSERT_NE(on, nullptr);
        ASSERT_NE(off, nullptr);
        button->toggleOn = c.toggleOn;
        step();
        std::vector<Tile> tiles = drawnTiles();
        // Tiles come in drawing order: shadow, face, then the icon at index 2.
        ASSERT_EQ(tiles.size(), 3u) << "shadow, face and one icon";
        EXPECT_EQ(tiles[2].texture, c.showsOnIcon ? on : off);
        scene->remove(button);
        step();
    }
}

TEST_F(ButtonTest, AClickOnAPlainButtonFlipsToggleOnButKeepsItsIcon) {
    auto button = addButton(false, "music_button_on.png", "music_button_off.png");
    tap(CENTER_X, CENTER_Y);
    ASSERT_TRUE(button->complete);
    EXPECT_FALSE(button->toggleOn);
    step();
    std::vector<Tile> tiles = drawnTiles();
    ASSERT_EQ(tiles.size(), 3u);
    // The click made toggleOn false, yet a plain button still draws its on icon.
    EXPECT_EQ(tiles[2].texture, textureOf("music_button_on.png"));
}

TEST_F(ButtonTest, HeldPartsShrinkToNinetyPercentAboutTheirCentresWithTheShadowStillTwelveBelow) {
    auto button = addButton(false, "palette_button.png", "", "go");
    std::vector<Tile> normal = drawnTiles();
    mouseDown(CENTER_X, CENTER_Y);
    step();
    std::vector<Tile> held = drawnTiles();
    ASSERT_EQ(normal.size(), 4u) << "shadow, face, icon, caption";
    ASSERT_EQ(held.size(), 4u);
    // Tiles are compared within 0.05 of a logical unit. Held, the face is 146 × 0.9 = 131.4 wide.
    const double tolerance = 0.05;
    EXPECT_NEAR(normal[1].width, 146, tolerance);
    // The face's left is 621 - 73 = 548 and its top is 1000 - 73 = 927: the face is centred on the
    // button's position.
    EXPECT_NEAR(normal[1].left, CENTER_X - 73, tolerance);
    EXPECT_NEAR(normal[1].top, CENTER_Y - 73, tolerance);
    for (std::size_t i = 0; i < held.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(held[i].width, normal[i].width * 0.9, tolerance);
        EXPECT_NEAR(held[i].height, normal[i].height * 0.9, tolerance);
        // Every part keeps its centre (up to the truncated origin of an odd size).
        EXPECT_NEAR(held[i].left + held[i].width / 2, normal[i].left + normal[i].width / 2, 0.6);
        EXPECT_NEAR(held[i].top + held[i].height / 2, normal[i].top + normal[i].height / 2, 0.6);
    }
    // In both states the shadow uses the face's texture and left edge and lies 12 units lower.
    for (const auto* tiles : {&normal, &held}) {
        EXPECT_EQ((*tiles)[0].texture, (*tiles)[1].texture) << "the shadow is the face drawn again";
        EXPECT_NEAR((*tiles)[0].top - (*tiles)[1].top, 12, tolerance);
        EXPECT_NEAR((*tiles)[0].left, (*tiles)[1].left, tolerance);
    }
    mouseUp(CENTER_X, CENTER_Y);
    step();
    EXPECT_TRUE(button->complete);
    EXPECT_NEAR(drawnTiles()[1].width, 146, tolerance) << "full size again once released";
}

TEST_F(ButtonTest, PartsTakeThePaletteColoursWhenDrawn) {
    auto button = addButton(true, "sound_button_on.png", "sound_button_off.png", "on");
    // The loop runs up to and including numPalettes. Palette 7 is the only light one, and there
    // the icon and caption take numberColorShadow instead of bgColor.
    for (int palette = 0; palette <= Main::numPalettes; ++palette) {
        SCOPED_TRACE(palette);
        Main::palette = palette;
        Main::updatePalette();
        EXPECT_EQ(Main::dark, palette != 7);
        // Both toggle states are drawn, since the on and off icons are separate images and each
        // must take the palette colour.
        for (bool on : {true, false}) {
            button->toggleOn = on;
            step();
            std::vector<Tile> tiles = drawnTiles();
            ASSERT_EQ(tiles.size(), 4u);
            int overlay = palette == 7 ? Main::numberColorShadow : Main::bgColor;
            EXPECT_EQ(tiles[0].color, Main::numberColorShadow) << "shadow";
            EXPECT_EQ(tiles[1].color, Main::numberColor) << "face";
            EXPECT_EQ(tiles[2].color, overlay) << "icon";
            EXPECT_EQ(tiles[3].color, overlay) << "caption";
        }
    }
}

TEST_F(ButtonTest, TheHitBoxIsTheFaceCentredOnThePositionAndTheCaptionUsesTheGameFont) {
    auto button = addButton(false, "", "", "new game");
    EXPECT_EQ(button->width, 146);
    EXPECT_EQ(button->height, 146);
    // An origin of half the 146 face centres the hit box on the position given to the constructor.
    EXPECT_EQ(button->originX, 73);
    EXPECT_EQ(button->originY, 73);
    EXPECT_EQ(button->overlayImage, nullptr);
    EXPECT_EQ(button->overlayImageToggle, nullptr);
    ASSERT_NE(button->overlayText, nullptr);
    EXPECT_EQ(button->overlayText->get_font(), "cozy Regular") << "the game's font, found by its path";
    EXPECT_EQ(button->overlayText->get_size(), 120) << "the caption size at screen scale 2";
    EXPECT_FALSE(button->normalImage->smooth);
    EXPECT_FALSE(button->overlayText->smooth);
    EXPECT_EQ(button->normalImage->scrollX, 0);
    EXPECT_EQ(button->normalImage->scrollY, 0);
    // With no graphic of its own, everything drawn comes from the parts, which is what drawnTiles
    // reads.
    EXPECT_EQ(button->get_graphic(), nullptr) << "the button draws its parts itself";
}

} // namespace
