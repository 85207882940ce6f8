// Image sources in both render modes, their refusals, and the graphic base.
#include "GraphicsTestSupport.h"

#include "engine/Graphic.h"
#include "engine/ImageType.h"
#include "engine/SolidType.h"
#include "engine/graphics/atlas/AtlasRegion.h"
#include "engine/graphics/atlas/TileAtlas.h"

using namespace quarrow;
using gfxtest::GraphicsTest;

namespace {

// Every test here has an 8 × 4 asset named pic.png, which the fixture's bitmapLoader hands out by
// name.
class ImageSourceTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        addAsset("pic.png", 8, 4);
    }
};

// In HARDWARE mode a named source is the region case. Two sources of one name get separate regions
// on one pooled texture, each covering the whole 8 × 4 picture, and a TileType of that name reuses
// that texture.
TEST_F(ImageSourceTest, HardwareSourcesOfOneNameShareOnePooledTexture) {
    QRW::renderMode = RenderMode::HARDWARE;
    ImageType first("pic.png"), second = ImageType::fromString("pic.png");
    ASSERT_FALSE(first.isLeft());
    EXPECT_NE(first.region(), second.region());
    EXPECT_EQ(first.region()->parent(), second.region()->parent());
    EXPECT_EQ(first.region()->rect(), platform::Rectangle(0, 0, 8, 4));
    EXPECT_EQ(AtlasData::pool().size(), 1u);

    auto bitmap = assets["pic.png"];
    ImageType a(bitmap), b(bitmap);
    // A source made from a bitmap object gets a fresh texture each time and stays out of the pool,
    // so the pool still holds only the named texture.
    EXPECT_NE(a.region()->parent(), b.region()->parent()) << "a bitmap makes a new texture each time";
    EXPECT_EQ(AtlasData::pool().size(), 1u) << "bitmap textures are not pooled";

    auto tiles = Graphic::TileType::fromString("pic.png");
    ASSERT_FALSE(tiles.isLeft());
    EXPECT_EQ(tiles.atlas()->data(), first.region()->parent());
}

// In BUFFER mode a named source is the bitmap case: the very object the loader returned, with
// nothing pooled.
TEST_F(ImageSourceTest, SoftwareSourcesAreTheCachedBitmap) {
    QRW::renderMode = RenderMode::BUFFER;
    ImageType first("pic.png"), second("pic.png");
    ASSERT_TRUE(first.isLeft());
    EXPECT_EQ(first.bitmap(), second.bitmap());
    EXPECT_EQ(first.bitmap(), assets["pic.png"]);
    EXPECT_TRUE(AtlasData::pool().empty());
    EXPECT_EQ(Graphic::TileType("pic.png").bitmap(), assets["pic.png"]);
}

TEST_F(ImageSourceTest, ATileAtlasGivesItsFirstRegionOrItself) {
    auto atlas = std::make_shared<TileAtlas>(AtlasData::create(assets["pic.png"]));
    atlas->prepare(4, 4);
    // From a tile atlas, an ImageType takes region 0 while a TileType keeps the atlas itself.
    EXPECT_EQ(ImageType(atlas).region(), atlas->getRegion(0));
    EXPECT_EQ(Graphic::TileType(atlas).atlas(), atlas);
}

TEST_F(ImageSourceTest, AMissingAssetIsNamedInBothModes) {
    for (RenderMode mode : {RenderMode::BUFFER, RenderMode::HARDWARE}) {
        QRW::renderMode = mode;
        // The message is the same in both modes, and a failed load leaves neither a pooled texture
        // nor a cached entry.
        EXPECT_EQ(errorOf([] { ImageType("ghost.png"); }), "No image asset named \"ghost.png\".");
        EXPECT_EQ(errorOf([] { Graphic::TileType("ghost.png"); }), "No image asset named \"ghost.png\".");
        EXPECT_TRUE(AtlasData::pool().empty());
        EXPECT_FALSE(QRW::_bitmap.contains("ghost.png"));
    }
}

TEST_F(ImageSourceTest, NullSourcesAreRefused) {
    for (RenderMode mode : {RenderMode::BUFFER, RenderMode::HARDWARE}) {
        QRW::renderMode = mode;
        EXPECT_THROW(ImageType::fromBitmapData(nullptr), std::invalid_argument);
        EXPECT_THROW(Graphic::TileType::fromBitmapData(nullptr), std::invalid_argument);
        EXPECT_THROW(ImageType::fromTileAtlas(nullptr), std::invalid_argument);
        EXPECT_THROW(ImageType::fromAtlasRegion(nullptr), std::invalid_argument);
        EXPECT_THROW(Graphic::TileType::fromTileAtlas(nullptr), std::invalid_argument);
    }
}

TEST_F(ImageSourceTest, AGraphicStartsInactiveVisibleAndDrawsNothing) {
    Graphic g;
    EXPECT_FALSE(g.active);
    EXPECT_TRUE(g.get_visible());
    EXPECT_TRUE(g.relative);
    EXPECT_FALSE(g.blit);
    // resume twice still leaves active true, and a single pause clears it.
    g.resume();
    g.resume();
    EXPECT_TRUE(g.active);
    g.pause();
    EXPECT_FALSE(g.active);
    g.resume();
    EXPECT_TRUE(g.active);

    Scene scene;
    AtlasData::startScene(scene);
    platform::BitmapData target(4, 4, true, 0);
    // The base class draws nothing on either path: the target pixel stays 0 and no batch is
    // queued.
    g.render(target, platform::Point(), platform::Point());
    g.renderAtlas(0, platform::Point(), platform::Point());
    AtlasData::set_active(nullptr);
    EXPECT_EQ(target.getPixel32(0, 0), 0u);
    EXPECT_TRUE(scene.sprite->graphics().batches().empty());
}

TEST_F(ImageSourceTest, EitherAndSolidTypeTellTheirCase) {
    SolidType one("wall"), many(std::vector<std::string>{"wall", "floor"});
    // A single name is index 0, the left case, and a list is index 1; asking a left value for
    // right throws bad_variant_access.
    EXPECT_EQ(one.get_type().index(), 0);
    EXPECT_EQ(one.get_type().left(), "wall");
    EXPECT_EQ(many.get_type().index(), 1);
    EXPECT_EQ(many.get_type().right().size(), 2u);
    EXPECT_THROW(one.get_type().right(), std::bad_variant_access);
}

} // namespace
