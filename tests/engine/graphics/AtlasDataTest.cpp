// Tile records, render flags, the batching of tiles per texture and the pool of named textures.
#include "GraphicsTestSupport.h"

#include "engine/Scene.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/atlas/AtlasRegion.h"
#include "platform/PixelWork.h"
#include "platform/PreparedTexels.h"
#include "platform/Stage.h"
#include "support/Reset.h"

#include <cmath>

using namespace quarrow;
using gfxtest::GraphicsTest;

namespace {

// Each test gets its own Scene, which AtlasData::startScene routes drawn batches into, and a 4 × 4
// source cell at the texture's origin.
class AtlasDataTest : public GraphicsTest {
protected:
    // Builds a texture in no pool, so its toString is the bare class name. The bitmap is size ×
    // size with alpha and is filled with opaque white.
    std::shared_ptr<AtlasData> texture(int size = 8) {
        return AtlasData::create(std::make_shared<platform::BitmapData>(size, size, true, 0xFFFFFFFF));
    }
    platform::Rectangle cell{0, 0, 4, 4};
    Scene scene;
    /// The tile batches drawn into the scene's sprite so far.
    const std::vector<platform::DrawBatch>& drawn() const { return scene.sprite->graphics().batches(); }
};

// With both flags on, a record holds 14 numbers. Ten are for position, source rectangle and the 2
// × 2 matrix, 3 for the colour multipliers and 1 for alpha, so dropping colour gives 11, dropping
// alpha 13 and dropping both 10. In the flags, alpha counts 8 and colour 4 on a base of 48, so 48
// + 8 + 4 = 60.
TEST_F(AtlasDataTest, RecordLengthFollowsTheColourAndAlphaFlags) {
    struct Case {
        bool rgb, alpha;
        int length, flags;
    };
    for (Case c : {Case{true, true, 14, 60}, Case{false, true, 11, 56}, Case{true, false, 13, 52},
                   Case{false, false, 10, 48}}) {
        auto data = texture();
        data->set_rgb(c.rgb);
        data->set_alpha(c.alpha);
        data->prepareTile(cell, 1, 2, 0, 1, 1, 0, 0.5, 0.25, 0.125, 0.75);
        // dataIndex counts the numbers queued so far, so after one tile it equals that tile's
        // record length.
        EXPECT_EQ(data->dataIndex(), c.length) << "rgb " << c.rgb << " alpha " << c.alpha;
        EXPECT_EQ(data->renderFlags(), c.flags);
        EXPECT_EQ(data->get_rgb(), c.rgb);
        EXPECT_EQ(data->get_alpha(), c.alpha);
        // Clearing the active texture ends its run. No scene was started, so the tile is dropped
        // rather than drawn, and the next case starts from 0.
        AtlasData::set_active(nullptr);
    }
}

TEST_F(AtlasDataTest, RecordHoldsPositionRectangleTransformAndColours) {
    auto data = texture();
    // After the rectangle come x and y, a value left at 0, the x and y scales, the angle, then
    // red, green, blue and alpha. They land in the record in that order, with the two scales on
    // the matrix diagonal.
    data->prepareTile(platform::Rectangle(1, 2, 3, 4), 10, 20, 0, 2, 3, 0, 0.5, 0.25, 0.125, 0.75);
    std::vector<double> record(data->data().begin(), data->data().begin() + 14);
    EXPECT_EQ(record, (std::vector<double>{10, 20, 1, 2, 3, 4, 2, 0, 0, 3, 0.5, 0.25, 0.125, 0.75}));

    // The second tile turns 90 degrees at scale 1. Its record starts at offset 14 and carries -1
    // and 1 off the diagonal.
    data->prepareTile(cell, 0, 0, 0, 1, 1, 90, 1, 1, 1, 1);
    const double* turned = data->data().data() + 14;
    EXPECT_DOUBLE_EQ(turned[6], std::cos(std::numbers::pi / 2)) << "cos 90° as computed, not 0";
    EXPECT_DOUBLE_EQ(turned[7], -1);
    EXPECT_DOUBLE_EQ(turned[8], 1);
    EXPECT_DOUBLE_EQ(turned[9], std::cos(std::numbers::pi / 2));

    // prepareTileMatrix stores its four matrix numbers as given instead of building them from
    // scale and angle. This record is the third, at offset 28, with position 5, 6 and the cell's
    // 0, 0, 4, 4.
    data->prepareTileMatrix(cell, 0, 5, 6, 0.1, 0.2, 0.3, 0.4, 1, 1, 1, 1);
    const double* given = data->data().data() + 28;
    EXPECT_EQ(std::vector<double>(given, given + 10), (std::vector<double>{5, 6, 0, 0, 4, 4, 0.1, 0.2, 0.3, 0.4}));
}

// set_blend returns the mode it kept, or 0 when the value is not exactly one known blend bit. Both
// 0x80000 and the pair 0x30000 are refused, and the flags stay at 60.
TEST_F(AtlasDataTest, BlendBitsFollowTheSetterRules) {
    auto data = texture();
    EXPECT_EQ(data->get_blend(), 0);
    EXPECT_EQ(data->set_blend(0x80000), 0);
    EXPECT_EQ(data->get_blend(), 0);
    EXPECT_EQ(data->set_blend(0x30000), 0) << "two blend bits at once are not a blend mode";
    EXPECT_EQ(data->renderFlags(), 60);
    // Switching from add to screen clears add's bit, so the flags carry just 0x40000 on top of 60.
    data->set_blend(AtlasData::BLEND_ADD);
    EXPECT_EQ(data->set_blend(AtlasData::BLEND_SCREEN), AtlasData::BLEND_SCREEN);
    EXPECT_EQ(data->get_blend(), AtlasData::BLEND_SCREEN);
    EXPECT_EQ(data->renderFlags(), 60 | 0x40000) << "only the last blend bit is set";
    // Normal blending adds no bit, which brings the flags back to 60.
    data->set_blend(AtlasData::BLEND_NORMAL);
    EXPECT_EQ(data->renderFlags(), 60);
}

// A run of one texture is drawn as one batch when another texture becomes active. With tiles
// queued A, A, B, A the batches are A with 2 tiles, B with 1 and A with 1.
TEST_F(AtlasDataTest, TexturesAABAGiveThreeBatchesInOrder) {
    auto a = texture(), b = texture();
    // startScene makes queued tiles land in the scene's sprite; without it they are dropped, as
    // the debug-message test below shows.
    AtlasData::startScene(scene);
    a->prepareTile(cell, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1);
    a->prepareTile(cell, 4, 0, 0, 1, 1, 0, 1, 1, 1, 1);
    EXPECT_EQ(a->dataIndex(), 28) << "two records of 14 numbers wait on A";
    EXPECT_TRUE(drawn().empty());
    // Queueing on B makes B active. That draws A's two tiles as one batch of 12 vertices, 6 per
    // tile, and resets A's count to 0.
    b->prepareTile(cell, 0, 4, 0, 1, 1, 0, 1, 1, 1, 1);
    EXPECT_EQ(a->dataIndex(), 0) << "activating B drew A's batch";
    ASSERT_EQ(drawn().size(), 1u);
    EXPECT_EQ(drawn()[0].vertices.size(), 12u);
    a->prepareTile(cell, 4, 4, 0, 1, 1, 0, 1, 1, 1, 1);
    // Clearing the active texture draws the last run, A's single tile, as the third batch.
    AtlasData::set_active(nullptr);
    ASSERT_EQ(drawn().size(), 3u);
    EXPECT_EQ(drawn()[0].texture, a->tilesheet().image());
    EXPECT_EQ(drawn()[1].texture, b->tilesheet().image());
    EXPECT_EQ(drawn()[2].texture, a->tilesheet().image());
    EXPECT_EQ(drawn()[1].vertices.size(), 6u);
    EXPECT_EQ(drawn()[2].vertices.size(), 6u);
    EXPECT_EQ(AtlasData::get_active(), nullptr);
}

// The last argument chooses smoothing per tile. Smoothed and plain tiles of one texture fill
// separate buffers, 14 numbers each here, and at the flush the plain batch goes first whatever the
// queue order.
TEST_F(AtlasDataTest, PlainTilesAreDrawnBeforeSmoothedOnesOfTheSameRun) {
    auto a = texture();
    AtlasData::startScene(scene);
    a->prepareTile(cell, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, true);
    a->prepareTile(cell, 4, 0, 0, 1, 1, 0, 1, 1, 1, 1, false);
    EXPECT_EQ(a->smoothDataIndex(), 14);
    EXPECT_EQ(a->dataIndex(), 14);
    AtlasData::set_active(nullptr);
    ASSERT_EQ(drawn().size(), 2u);
    EXPECT_FALSE(drawn()[0].smooth);
    EXPECT_TRUE(drawn()[1].smooth);
    EXPECT_FLOAT_EQ(drawn()[0].vertices[0].x, 4) << "the plain tile, queued second, comes first";
}

// Without the last argument, a tile takes Atlas::smooth as it is at the call, not at the flush. So
// the first tile lands in the smoothed buffer and the second in the plain one.
TEST_F(AtlasDataTest, DefaultSmoothingIsReadWhenTheTileIsQueued) {
    auto a = texture();
    Atlas::smooth = true;
    a->prepareTile(cell, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1);
    Atlas::smooth = false;
    a->prepareTile(cell, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1);
    EXPECT_EQ(a->smoothDataIndex(), 14);
    EXPECT_EQ(a->dataIndex(), 14);
}

// Making the already active texture active again keeps its 14 queued numbers and draws no batch.
TEST_F(AtlasDataTest, ReactivatingTheActiveTextureDrawsNothing) {
    auto a = texture();
    AtlasData::startScene(scene);
    a->prepareTile(cell, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1);
    AtlasData::set_active(a);
    EXPECT_EQ(a->dataIndex(), 14);
    EXPECT_TRUE(drawn().empty());
}

// Frame one queues 3 tiles and frame two 1. Each flush passes only that frame's count, 18 then 6
// vertices, while the buffer stays at 3 × 14 = 42 numbers.
TEST_F(AtlasDataTest, AShorterFrameReusesTheBatchAndPassesTheSmallerCount) {
    auto a = texture();
    for (int tiles : {3, 1}) {
        AtlasData::startScene(scene);
        for (int i = 0; i < tiles; ++i) a->prepareTile(cell, 4.0 * i, 0, 0, 1, 1, 0, 1, 1, 1, 1);
        AtlasData::set_active(nullptr);
        ASSERT_EQ(drawn().size(), 1u);
        EXPECT_EQ(drawn()[0].vertices.size(), 6u * tiles);
    }
    EXPECT_EQ(a->data().size(), 42u) << "the batch keeps its longest length";
}

// The first tile is queued with colour (green 0) and the second without. They still merge into one
// batch of 12 vertices, each tile read by its own layout, so vertex 6, the first of the second
// tile, has x 4 and alpha 0.5.
TEST_F(AtlasDataTest, ChangingTheRecordLayoutDrawsWhatWasQueuedFirst) {
    auto a = texture();
    AtlasData::startScene(scene);
    a->prepareTile(cell, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1);
    a->set_rgb(false);
    a->prepareTile(cell, 4, 0, 0, 1, 1, 0, 1, 1, 1, 0.5);
    AtlasData::set_active(nullptr);
    ASSERT_EQ(drawn().size(), 1u) << "one texture, one blend, one smoothing: one merged batch";
    ASSERT_EQ(drawn()[0].vertices.size(), 12u);
    EXPECT_FLOAT_EQ(drawn()[0].vertices[0].g, 0) << "the first tile kept its green multiplier of 0";
    EXPECT_FLOAT_EQ(drawn()[0].vertices[6].x, 4);
    EXPECT_FLOAT_EQ(drawn()[0].vertices[6].a, 0.5f) << "the second tile's alpha read at its own place";
}

// Debug builds say so, once until the one reset; release builds drop them silently.
TEST_F(AtlasDataTest, TilesQueuedOutsideAPassAreDroppedAndSaidOnceInDebugBuilds) {
#ifdef NDEBUG
    // Release builds expect no message at all; debug builds expect one per reset.
    constexpr std::size_t SAID = 0;
#else
    constexpr std::size_t SAID = 1;
#endif
    std::vector<std::string> traced;
    // The sink keeps only the message text and ignores its first two arguments.
    auto note = [&traced](const char*, int, const std::string& message) { traced.push_back(message); };
    auto a = texture();
    // Queues a tile with no scene started and ends the run, so the tile is dropped and the count
    // is back at 0.
    auto dropATile = [&] {
        a->prepareTile(cell, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1);
        AtlasData::set_active(nullptr);
        EXPECT_EQ(a->dataIndex(), 0);
    };
    platform::setTraceSink(note);
    dropATile();
    // The second drop adds no message, since the notice is given once.
    dropATile();
    const std::string dropped = "Tiles queued outside a scene's render pass were dropped.";
    EXPECT_EQ(traced, std::vector<std::string>(SAID, dropped));

    // resetEverything re-arms the one-time notice, so the next drop adds a second copy.
    test::resetEverything();
    platform::setTraceSink(note);
    dropATile();
    EXPECT_EQ(traced, std::vector<std::string>(2 * SAID, dropped)) << "said again after the reset";
}

// opaqueBounds cuts each area to the smallest rectangle holding texels of nonzero alpha.
// Afterwards each bitmap must still report its pixels released.
TEST_F(AtlasDataTest, TheShownPartIsFoundWithoutThePictureKeepingItsPixels) {
    // A one-colour cover, a picture of PNG bytes and a drawn picture; the first two hold no pixels until
    // someone keeps them, and finding what shows must not be that someone.
    auto cover = std::make_shared<platform::BitmapData>(64, 32, true, 0xFF336699);
    // Alpha is 0 everywhere, so nothing shows and the bounds are the empty Rectangle.
    auto clear = std::make_shared<platform::BitmapData>(64, 32, true, 0x00FFFFFF);
    platform::BitmapData drawn(16, 16, true, 0);
    // A half-transparent 3 × 4 block at (9, 2) is all that shows, so it is exactly the decoded
    // picture's expected bounds.
    drawn.fillRect(platform::Rectangle(9, 2, 3, 4), 0x80FFFFFF);
    auto png = std::make_shared<const std::vector<std::uint8_t>>(drawn.encodePNG());
    auto decoded = platform::BitmapData::fromPNGOnDemand(png, png->data(), png->size());
    struct Case {
        const char* what;
        std::shared_ptr<platform::BitmapData> bitmap;
        platform::Rectangle area, shown;
    };
    const Case cases[] = {
        {"one colour", cover, platform::Rectangle(8, 8, 40, 16), platform::Rectangle(8, 8, 40, 16)},
        {"one colour that shows nothing", clear, platform::Rectangle(0, 0, 64, 32), platform::Rectangle()},
        {"PNG bytes", decoded, platform::Rectangle(0, 0, 16, 16), platform::Rectangle(9, 2, 3, 4)},
    };
    for (const Case& c : cases) {
        auto data = AtlasData::create(c.bitmap);
        EXPECT_EQ(data->opaqueBounds(c.area), c.shown) << c.what;
        EXPECT_TRUE(c.bitmap->pixelsReleased()) << c.what;
    }
}

// prepare readies the texture and waitUntilIdle lets its background work finish. Only then is this
// thread's decode count taken as the baseline.
TEST_F(AtlasDataTest, AReadiedTextureHasFoundWhereItShowsOffTheMainThread) {
    platform::BitmapData drawn(40, 24, true, 0);
    drawn.fillRect(platform::Rectangle(9, 2, 3, 4), 0x80FFFFFF);
    drawn.fillRect(platform::Rectangle(30, 17, 5, 6), 0xFF102030);
    auto png = std::make_shared<const std::vector<std::uint8_t>>(drawn.encodePNG());
    auto data = AtlasData::create(platform::BitmapData::fromPNGOnDemand(png, png->data(), png->size()));
    data->prepare(1, false);
    platform::PreparedTexels::waitUntilIdle();
    const std::uint64_t decodes = platform::PixelWork::onThisThread().decodes;
    struct Case {
        platform::Rectangle area, shown;
    };
    // The blocks at (9, 2) sized 3 × 4 and at (30, 17) sized 5 × 6 give a whole-picture bound from
    // x 9 to 35 and y 2 to 23, that is 26 × 21. An area holding one block returns just that block,
    // and one holding neither returns the empty Rectangle.
    const Case cases[] = {
        {platform::Rectangle(0, 0, 40, 24), platform::Rectangle(9, 2, 26, 21)},
        {platform::Rectangle(0, 0, 16, 16), platform::Rectangle(9, 2, 3, 4)},
        {platform::Rectangle(24, 8, 16, 16), platform::Rectangle(30, 17, 5, 6)},
        {platform::Rectangle(16, 0, 8, 8), platform::Rectangle()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(data->opaqueBounds(c.area), c.shown) << c.area.toString();
    // An unchanged count shows that every bound came from work finished before the baseline.
    EXPECT_EQ(platform::PixelWork::onThisThread().decodes, decodes) << "no decode on the main thread";
}

TEST_F(AtlasDataTest, AMirroredImageHasItsPictureDecodedAheadWhereTheRendererResamplesMirroredTiles) {
    // SDL's software renderer draws a mirrored tile from its picture's own pixels: made mirrored, an
    // image has them decoded off the main thread, ready for that first draw. Other renderers need none.
    platform::BitmapData drawn(40, 24, true, 0);
    drawn.fillRect(platform::Rectangle(9, 2, 3, 4), 0x80FFFFFF);
    const std::vector<std::uint8_t> png = drawn.encodePNG();
    // The stage is local, so QRW::stage points at it only during this test and is cleared before
    // the stage goes out of scope.
    platform::Stage stage(64, 64, 0);
    QRW::stage = &stage;
    for (bool resamples : {true, false}) {
        SCOPED_TRACE(resamples ? "resampling renderer" : "renderer of exact quads");
        // resamplesTurnedTiles decides whether flipping the image has its pixels decoded ahead.
        stage.resamplesTurnedTiles = resamples;
        // Fresh bytes and a fresh on-demand bitmap each pass, so the second pass cannot see pixels
        // decoded in the first.
        auto bytes = std::make_shared<const std::vector<std::uint8_t>>(png);
        assets["mirrored.png"] = platform::BitmapData::fromPNGOnDemand(bytes, bytes->data(), bytes->size());
        Image image("mirrored.png");
        image.set_flipped(true);
        platform::PreparedTexels::waitUntilIdle();
        const std::uint64_t decodes = platform::PixelWork::onThisThread().decodes;
        // Reading a pixel decodes on this thread only if nothing decoded it ahead: 0 extra decodes
        // with a resampling stage, 1 without.
        EXPECT_EQ(assets["mirrored.png"]->getPixel32(10, 3), 0x80FFFFFFu);
        EXPECT_EQ(platform::PixelWork::onThisThread().decodes - decodes, resamples ? 0u : 1u);
        resetAtlases();
    }
    QRW::stage = nullptr;
}

// With create set, getAtlasDataByName builds and pools a texture from the named asset. Later
// lookups without create return that same object, and its toString is the name.
TEST_F(AtlasDataTest, PoolKeepsOneTexturePerName) {
    addAsset("a.png", 4, 4);
    auto first = AtlasData::getAtlasDataByName("a.png", true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(AtlasData::getAtlasDataByName("a.png"), first);
    EXPECT_EQ(first->toString(), "a.png");
    // A second texture under a pooled name throws, and the pool still maps the name to the first
    // texture.
    try {
        AtlasData::create(std::make_shared<platform::BitmapData>(2, 2), std::string("a.png"));
        FAIL() << "a second texture under a pooled name was made";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Cannot cache duplicate AtlasData with the name \"a.png\"");
    }
    EXPECT_EQ(AtlasData::pool().at("a.png"), first);

    // For an unpooled name, a lookup without create returns null. With create, a name that has no
    // asset also gives null, and create with a null bitmap throws invalid_argument.
    EXPECT_EQ(AtlasData::getAtlasDataByName("b.png"), nullptr);
    EXPECT_FALSE(QRW::_bitmap.contains("b.png")) << "a lookup without create loads nothing";
    EXPECT_EQ(AtlasData::getAtlasDataByName("missing.png", true), nullptr);
    EXPECT_EQ(texture()->toString(), "AtlasData");
    EXPECT_THROW(AtlasData::create(nullptr), std::invalid_argument);
}

// Destroying an unnamed texture leaves its bitmap undisposed. destroyAll empties both the pool and
// the bitmap cache and disposes the cached bitmaps.
TEST_F(AtlasDataTest, DestroyLeavesThePoolAndDisposesTheCachedBitmap) {
    auto unnamed = texture();
    unnamed->destroy();
    EXPECT_FALSE(unnamed->tilesheet().image()->disposed());

    for (const char* name : {"a", "b", "c"}) addAsset(name, 4, 4);
    auto a = AtlasData::getAtlasDataByName("a", true);
    AtlasData::getAtlasDataByName("b", true);
    AtlasData::getAtlasDataByName("c", true);
    AtlasData::destroyAll();
    EXPECT_TRUE(AtlasData::pool().empty());
    EXPECT_TRUE(QRW::_bitmap.empty());
    EXPECT_TRUE(assets["b"]->disposed());

    // A region of a destroyed texture still queues safely; the disposed texture draws nothing.
    AtlasData::startScene(scene);
    a->createRegion(cell)->draw(0, 0, 0);
    AtlasData::set_active(nullptr);
    EXPECT_TRUE(drawn().empty() || drawn()[0].vertices.empty());
}

// reload swaps the bitmap cached under a named texture's name and returns true. An unnamed texture
// returns false.
TEST_F(AtlasDataTest, ReloadOfANamedTextureReplacesTheCachedBitmap) {
    addAsset("a", 4, 4);
    auto a = AtlasData::getAtlasDataByName("a", true);
    auto replacement = std::make_shared<platform::BitmapData>(4, 4);
    EXPECT_TRUE(a->reload(replacement));
    EXPECT_EQ(QRW::getBitmap("a"), replacement);
    EXPECT_FALSE(texture()->reload(replacement));
}

} // namespace
