// Grid and named atlases, regions and their clipping, and the texture-packer XML reader.
#include "GraphicsTestSupport.h"

#include "engine/graphics/Image.h"
#include "engine/graphics/atlas/AtlasRegion.h"
#include "engine/graphics/atlas/TextureAtlas.h"
#include "engine/graphics/atlas/TileAtlas.h"
#include "platform/TestSeams.h"

#include <limits>

using namespace quarrow;
using gfxtest::GraphicsTest;

namespace {

// Textures here may be non-square; each is an unpooled, opaque white bitmap.
class AtlasTest : public GraphicsTest {
protected:
    std::shared_ptr<AtlasData> texture(int width, int height) {
        return AtlasData::create(std::make_shared<platform::BitmapData>(width, height, true, 0xFFFFFFFF));
    }
};

// A 100 × 70 texture is cut into 32 × 32 cells. Without margins, columns start at 0, 32 and 64 (96
// + 32 would pass 100) and rows at 0 and 32. With margins of 2 the step is 34, giving 0, 34, 68
// (68 + 32 = 100 still fits) and 0, 34, so 6 regions either way.
TEST_F(AtlasTest, PrepareCutsTheGridOnceRowByRow) {
    struct Case {
        int marginW, marginH;
        std::vector<double> xs, ys;
    };
    for (const Case& c : {Case{0, 0, {0, 32, 64}, {0, 32}}, Case{2, 2, {0, 34, 68}, {0, 34}}}) {
        TileAtlas atlas(texture(100, 70));
        atlas.prepare(32, 32, c.marginW, c.marginH);
        ASSERT_EQ(atlas.regionCount(), 6);
        // Region i sits in column i % 3 and row i / 3, so numbering runs along each row first.
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(atlas.getRegion(i)->rect(), platform::Rectangle(c.xs[i % 3], c.ys[i / 3], 32, 32))
                << "region " << i << " with margins " << c.marginW;
        }
        // Once the grid is cut, prepare does nothing, even with another cell size.
        atlas.prepare(16, 16);
        EXPECT_EQ(atlas.regionCount(), 6) << "a second prepare changes nothing";
        // errorOf returns the message of the exception its call throws. An index past the end
        // throws, while a negative one returns null.
        EXPECT_EQ(errorOf([&] { atlas.getRegion(6); }), "Atlas doesn't have a region number \"6\"");
        EXPECT_EQ(atlas.getRegion(-1), nullptr);
    }
    // A zero cell width throws instead of looping, and no region is made.
    TileAtlas uncut(texture(8, 8));
    EXPECT_THROW(uncut.prepare(0, 4), std::invalid_argument) << "a cell of no size would never end";
    EXPECT_EQ(uncut.regionCount(), 0);
}

// The region spans x 40 to 90 and y 0 to 30. A clip at (10, 10) moves to (50, 10) and is cut to 40
// × 20 at the region's right and bottom. One at x 60 lands at 100, past the right edge, with width
// 0. A negative x is not cut on the left and gives x 35, outside the region.
TEST_F(AtlasTest, ClipIsRelativeToTheRegionAndCutAtItsRightAndBottom) {
    auto region = texture(128, 64)->createRegion(platform::Rectangle(40, 0, 50, 30));
    struct Case {
        platform::Rectangle clip, expected;
    };
    for (const Case& c : {Case{{10, 10, 100, 100}, {50, 10, 40, 20}}, Case{{60, 0, 10, 10}, {100, 0, 0, 10}},
                          Case{{-5, 0, 10, 10}, {35, 0, 10, 10}}}) {
        platform::Rectangle given = c.clip;
        auto clipped = region->clip(given);
        EXPECT_EQ(clipped->rect(), c.expected) << c.clip.toString();
        EXPECT_EQ(given, c.clip) << "the caller's rectangle is not changed";
        EXPECT_FALSE(clipped->rotated);
        EXPECT_EQ(clipped->parent(), region->parent());
    }
    region->destroy();
    EXPECT_EQ(region->clip(platform::Rectangle(0, 0, 4, 4)), nullptr) << "a destroyed region clips to nothing";
}

TEST_F(AtlasTest, RegionTextFormAndWholeImageRegion) {
    auto data = texture(16, 16);
    // loadImageAsRegion covers the whole texture, here 16 × 16. Only the start and end of its text
    // are checked.
    auto region = Atlas::loadImageAsRegion(data);
    EXPECT_EQ(region->rect(), platform::Rectangle(0, 0, 16, 16));
    std::string text = region->toString();
    EXPECT_EQ(text.rfind("[AtlasRegion ", 0), 0u) << text;
    EXPECT_EQ(text.back(), ']');
}

// drawMatrix queues a tile only when both pairs, (a, b) and (c, d), have a nonzero length. The
// smallest subnormal still counts and a NaN part does not, but a pair with an infinite part counts
// even when its other part is NaN.
TEST_F(AtlasTest, ATileIsQueuedOnlyWhenBothItsEdgesHaveALength) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double a, b, c, d;
        bool queued;
    };
    const Case cases[] = {
        {"upright", 1, 0, 0, 1, true},
        {"turned a quarter", 0, 1, -1, 0, true},
        {"mirrored", -2, 0, 0, -3, true},
        {"the smallest lengths there are", 5e-324, 0, 0, 5e-324, true},
        {"no width", 0, 0, 0, 1, false},
        {"no height", 1, 0, 0, 0, false},
        {"an edge of unknown length", nan, 0, 0, 1, false},
        {"an infinite edge, whatever its other part", inf, nan, 0, 1, true},
    };
    auto data = texture(8, 8);
    Scene scene;
    AtlasData::startScene(scene);
    auto region = data->createRegion(platform::Rectangle(0, 0, 4, 4));
    for (const Case& c : cases) {
        // Nothing ends the run inside the loop, so a larger buffer means this case's tile was
        // queued.
        const std::size_t before = data->data().size();
        region->drawMatrix(10, 20, c.a, c.b, c.c, c.d, 0);
        EXPECT_EQ(data->data().size() > before, c.queued) << c.what;
    }
}

// A 6 × 4 region marked rotated is stored a quarter turn from how it shows. Its record gets the
// matrix 0, -1, 1, 0, and y moves from 20 to 26.
TEST_F(AtlasTest, ARotatedRegionQueuesTheQuarterTurnInsideItsBox) {
    auto data = texture(32, 32);
    Scene scene;
    AtlasData::startScene(scene);
    auto region = data->createRegion(platform::Rectangle(0, 0, 6, 4));
    region->rotated = true;
    region->draw(10, 20, 0);
    const double* record = data->data().data();
    // Compared near 0 because the diagonal comes from a computed cosine.
    EXPECT_NEAR(record[6], 0, 1e-12);
    EXPECT_DOUBLE_EQ(record[7], -1);
    EXPECT_DOUBLE_EQ(record[8], 1);
    EXPECT_NEAR(record[9], 0, 1e-12);
    EXPECT_DOUBLE_EQ(record[0], 10);
    EXPECT_DOUBLE_EQ(record[1], 26) << "moved down by the stored width, the picture's height";

    // drawMatrix with the identity composes with the same quarter turn and gives the same position
    // and matrix. The -0.0 compares equal to 0.
    region->drawMatrix(10, 20, 1, 0, 0, 1, 0);
    const double* second = data->data().data() + 14;
    EXPECT_EQ(std::vector<double>(second, second + 10), (std::vector<double>{10, 26, 0, 0, 6, 4, -0.0, -1, 1, 0}));
    AtlasData::set_active(nullptr);
}

// Converting a name returns its pooled texture each time, while each bitmap conversion makes a new
// unpooled texture. So the pool holds the one named entry, and an unknown name gives null.
TEST_F(AtlasTest, ConversionsShareNamedTexturesOnly) {
    addAsset("tiles.png", 8, 8);
    EXPECT_EQ(AtlasDataType::fromString("tiles.png"), AtlasDataType::fromString("tiles.png"));
    auto bitmap = std::make_shared<platform::BitmapData>(4, 4);
    EXPECT_NE(AtlasDataType::fromBitmapData(bitmap), AtlasDataType::fromBitmapData(bitmap));
    EXPECT_EQ(AtlasData::pool().size(), 1u);
    EXPECT_EQ(AtlasDataType::fromString("nothing.png"), nullptr);
}

// Defining a name again replaces the region that lookups find; the first region stays a separate
// object.
TEST_F(AtlasTest, DefinedRegionsAreFoundByName) {
    TextureAtlas atlas(texture(16, 16));
    auto first = atlas.defineRegion("a", platform::Rectangle(0, 0, 4, 4));
    auto second = atlas.defineRegion("a", platform::Rectangle(4, 0, 4, 4));
    EXPECT_EQ(atlas.getRegion("a"), second);
    EXPECT_NE(first, second);
    EXPECT_EQ(errorOf([&] { atlas.getRegion("b"); }), "Region has not been defined yet \"b\".");
}

// Children may name a region with n or name and size it with w, h or width, height. x reads 0x8 as
// hex and 12.5 as 12, and a child without a size takes the previous one's. Only r="y" marks a
// turn, and out-of-range numbers saturate to the int limits.
constexpr const char* SHEET = R"(<?xml version="1.0" encoding="UTF-8"?>
<TextureAtlas imagePath="sheet.png">
    <SubTexture n="red" x="0" y="0" w="4" h="4"/>
    <sprite name="green" x="4" y="0" width="4" height="4"/>
    <SubTexture n="turned" x="0x8" y="0" w="6" h="4" r="y"/>
    <SubTexture n="upright" x="12.5" y=" 4" r="Y"/>
    <SubTexture n="huge" x="99999999999" y="-99999999999"/>
</TextureAtlas>)";

// Each test gets sheet.png as a 16 × 8 black asset with a red cell at x 0 and a green one at x 4,
// with sheet.xml registered as its description.
class TexturePackerTest : public AtlasTest {
protected:
    void SetUp() override {
        AtlasTest::SetUp();
        auto sheet = addAsset("sheet.png", 16, 8, 0xFF000000);
        sheet->fillRect(platform::Rectangle(0, 0, 4, 4), 0xFFFF0000);
        sheet->fillRect(platform::Rectangle(4, 0, 4, 4), 0xFF00FF00);
        platform::seams::registerText("sheet.xml", SHEET);
    }
};

TEST_F(TexturePackerTest, ReadsEveryChildAsANamedRegion) {
    auto atlas = TextureAtlas::loadTexturePacker("sheet.xml");
    // Both element names, SubTexture and sprite, count as regions, giving 5.
    EXPECT_EQ(atlas->regionCount(), 5);
    EXPECT_EQ(atlas->getRegion("red")->rect(), platform::Rectangle(0, 0, 4, 4));
    EXPECT_EQ(atlas->getRegion("green")->rect(), platform::Rectangle(4, 0, 4, 4));
    EXPECT_EQ(atlas->getRegion("turned")->rect(), platform::Rectangle(8, 0, 6, 4)) << "0x8 reads as hexadecimal";
    EXPECT_TRUE(atlas->getRegion("turned")->rotated);
    EXPECT_EQ(atlas->getRegion("upright")->rect(), platform::Rectangle(12, 4, 6, 4))
        << "12.5 reads 12, and the size is the previous region's";
    EXPECT_FALSE(atlas->getRegion("upright")->rotated) << "only a lower-case y marks a rotated region";
    EXPECT_EQ(atlas->getRegion("huge")->rect().x, 2147483647.0) << "numbers beyond the int range saturate";
    EXPECT_EQ(atlas->getRegion("huge")->rect().y, -2147483648.0);
    EXPECT_EQ(atlas->data(), AtlasData::getAtlasDataByName("sheet.png")) << "the image is a pooled texture";
}

// In hardware mode the 4 × 4 green region placed at (3, 2) covers pixels 3 to 6 across and 2 to 5
// down of a 12 × 10 frame. Every other pixel keeps 0xFF202020.
TEST_F(TexturePackerTest, ANamedRegionIsDrawn) {
    QRW::renderMode = RenderMode::HARDWARE;
    auto atlas = TextureAtlas::loadTexturePacker("sheet.xml");
    Scene scene;
    auto image = std::make_shared<Image>(atlas->getRegion("green"));
    image->smooth = false;
    scene.addGraphic(image, 0, 3, 2);
    scene.updateLists();
    auto frame = gfxtest::renderScene(scene, 12, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            bool inside = x >= 3 && x < 7 && y >= 2 && y < 6;
            EXPECT_EQ(frame->getPixel32(x, y), inside ? 0xFF00FF00u : 0xFF202020u) << x << "," << y;
        }
}

// The stored 3 × 2 sheet has columns blue, green and red. With r="y" the image is 2 wide and 3
// high, and drawn at (1, 1) the last stored column, red, becomes the top row and the first, blue,
// the bottom row.
TEST_F(TexturePackerTest, ARotatedRegionShowsItsPictureUprightInItsBox) {
    // A 2 × 3 picture (red top row, then green, then blue) stored turned clockwise as a 3 × 2 region.
    auto sheet = addAsset("turned.png", 3, 2, 0);
    for (int x = 0; x < 3; ++x) {
        std::uint32_t colour = x == 0 ? 0xFF0000FFu : x == 1 ? 0xFF00FF00u : 0xFFFF0000u;
        for (int y = 0; y < 2; ++y) sheet->setPixel32(x, y, colour);
    }
    platform::seams::registerText(
        "turned.xml", R"(<a imagePath="turned.png"><b n="p" x="0" y="0" w="3" h="2" r="y"/></a>)");
    QRW::renderMode = RenderMode::HARDWARE;
    auto image = std::make_shared<Image>(TextureAtlas::loadTexturePacker("turned.xml")->getRegion("p"));
    image->smooth = false;
    EXPECT_EQ(image->get_width(), 2);
    EXPECT_EQ(image->get_height(), 3);
    Scene scene;
    scene.addGraphic(image, 0, 1, 1);
    scene.updateLists();
    auto frame = gfxtest::renderScene(scene, 5, 6);
    for (int x = 1; x < 3; ++x) {
        EXPECT_EQ(frame->getPixel32(x, 1), 0xFFFF0000u) << "top row red at x " << x;
        EXPECT_EQ(frame->getPixel32(x, 2), 0xFF00FF00u);
        EXPECT_EQ(frame->getPixel32(x, 3), 0xFF0000FFu);
    }
    EXPECT_EQ(frame->getPixel32(1, 0), 0xFF202020u) << "nothing above the box";
    EXPECT_EQ(frame->getPixel32(3, 1), 0xFF202020u) << "nothing right of the box";
}

// Each bad description must give an error starting with its listed text. The cases are a child
// without n, an unclosed tag, empty text, no imagePath, and an image with no asset.
TEST_F(TexturePackerTest, FaultsNameWhatIsWrong) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {R"(<a imagePath="sheet.png"><b n="x"/><c x="1"/></a>)", "Unable to find the region's name."},
        {R"(<a imagePath="sheet.png"><b n="x"></a>)", "Malformed texture atlas description \"bad.xml\""},
        {"", "Malformed texture atlas description \"bad.xml\""},
        {R"(<a><b n="x"/></a>)", "Texture atlas description \"bad.xml\" names no image"},
        {R"(<a imagePath="nowhere.png"/>)", "Texture atlas image \"nowhere.png\" of \"bad.xml\" not found."},
    };
    for (const Case& c : cases) {
        platform::seams::registerText("bad.xml", c.text);
        std::string error = errorOf([] { TextureAtlas::loadTexturePacker("bad.xml"); });
        // rfind at position 0 checks for a prefix, so the error may carry more text after the
        // listed message.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "for " << c.text << " got: " << error;
    }
    EXPECT_EQ(errorOf([] { TextureAtlas::loadTexturePacker("absent.xml"); }),
              "Texture atlas description \"absent.xml\" not found.");

    // For 5000 nested opening tags the error only has to name the file; its wording is not fixed.
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    platform::seams::registerText("bad.xml", deep);
    EXPECT_NE(errorOf([] { TextureAtlas::loadTexturePacker("bad.xml"); }).find("bad.xml"), std::string::npos)
        << "deep nesting is refused, not recursed into";
}

} // namespace
