// Hardware drawing spends nothing on what cannot show: a graphic at alpha 0, scaled to nothing, wholly
// transparent or wholly off the stage queues no tile, yet ends the run of the texture before it as a shown
// tile would, so that leaving it out changes nothing that shows; and where the renderer draws cut quads
// exactly, a picture with transparent margins is drawn as the part of it that shows, with the same pixels as
// the whole picture at every scale, turn and mirroring, for images, strip frames and turned atlas regions.
#include "GraphicsTestSupport.h"

#include "engine/Engine.h"
#include "engine/graphics/Graphiclist.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/atlas/AtlasRegion.h"
#include "engine/graphics/atlas/OpaqueBlocks.h"
#include "platform/Headless.h"
#include "platform/Lib.h"

#include <functional>

using namespace quarrow;
using gfxtest::GraphicsTest;
using platform::BitmapData;

namespace {

class DrawOnlyWhatShows : public GraphicsTest {
protected:
    void TearDown() override {
        engine.reset();
        GraphicsTest::TearDown();
    }
    void start(int width = 80, int height = 60) {
        platform::Headless::start(width, height, nullptr, 60, 0x000000);
        engine = std::make_shared<Engine>(width, height, 60, false, RenderMode::HARDWARE);
        engine->attach();
    }
    /// A frame of a scene holding only graphic at (x, y).
    std::shared_ptr<BitmapData> frameOf(const std::shared_ptr<Graphic>& graphic, double x, double y) {
        auto scene = std::make_shared<Scene>();
        scene->addGraphic(graphic, 0, x, y);
        engine->set_scene(scene);
        platform::Headless::step(2);
        return platform::Headless::capture()->clone();
    }
    /// The tiles graphic queued at (x, y), drawn texel by texel on the CPU (each target pixel takes the
    /// texel under its centre), with the area the frame's triangles covered.
    std::pair<std::shared_ptr<BitmapData>, double> tilesOf(const std::shared_ptr<Graphic>& graphic, double x,
                                                           double y) {
        auto scene = std::make_shared<Scene>();
        scene->addGraphic(graphic, 0, x, y);
        engine->set_scene(scene);
        platform::Headless::step(2);
        auto frame = std::make_shared<BitmapData>(160, 120, true, 0xFF202020);
        gfxtest::drawTilesOnCpu(scene->sprite->graphics(), *frame);
        return {frame, platform::Headless::lastFrameStats().coveredArea};
    }

    std::shared_ptr<Engine> engine;
};

/// A picture transparent but for a patterned block of 13 × 12 with a half-transparent top row, in each of
/// frames frames of 64 × 48 side by side (the block a little elsewhere in each).
std::shared_ptr<BitmapData> marginPicture(int frames = 1) {
    auto picture = std::make_shared<BitmapData>(64 * frames, 48, true, 0);
    for (int f = 0; f < frames; ++f) {
        int left = f * 64 + 24 - 5 * f, top = 17 + 3 * f;
        picture->copyPixels(*gfxtest::pattern(13, 12), platform::Rectangle(0, 0, 13, 12),
                            platform::Point(left, top));
        picture->fillRect(platform::Rectangle(left, top, 13, 1), 0x80FFFF00);
    }
    return picture;
}

class TrimmedTiles : public DrawOnlyWhatShows {
protected:
    void SetUp() override {
        DrawOnlyWhatShows::SetUp();
        start(160, 120);
    }
    /// The CPU drawing and covered area of the graphic made by make at (x, y), with the stage drawing
    /// cut quads exactly or not.
    std::pair<std::shared_ptr<BitmapData>, double> drawn(const std::function<std::shared_ptr<Graphic>()>& make,
                                                         bool exact, double x, double y) {
        platform::Lib::stage()->partialQuadsExact = exact;
        return tilesOf(make(), x, y);
    }
    /// Expects graphic drawn trimmed to show the same pixels as drawn whole, over less than
    /// areaShare of the whole's area.
    void expectTrimmed(const std::function<std::shared_ptr<Graphic>()>& make, double x, double y,
                       double areaShare, const std::string& what) {
        auto [whole, wholeArea] = drawn(make, false, x, y);
        auto [trimmed, trimmedArea] = drawn(make, true, x, y);
        EXPECT_EQ(gfxtest::countDifferences(*whole, *trimmed, 0), 0) << what;
        EXPECT_GT(gfxtest::countDifferences(*whole, BitmapData(160, 120, true, 0xFF202020), 0), 30)
            << what << ": the picture shows";
        EXPECT_LT(trimmedArea, wholeArea * areaShare) << what;
    }
};

TEST_F(TrimmedTiles, ImagesShowTheSamePixelsAtEveryScaleTurnAndMirroring) {
    struct Case {
        const char* what;
        double scale, angle;
        bool flipped, smooth;
        double areaShare;
    };
    const Case cases[] = {
        {"as it is", 1, 0, false, false, 0.2},
        {"smoothed", 1, 0, false, true, 0.2},
        {"halved", 0.5, 0, false, true, 0.4},
        {"doubled", 2, 0, false, false, 0.2},
        {"turned", 1, 30, false, false, 0.2},
        {"mirrored", 1, 0, true, false, 0.2},
        {"mirrored, turned, halved", 0.5, 200, true, false, 0.4},
    };
    for (const Case& c : cases) {
        auto make = [&c]() -> std::shared_ptr<Graphic> {
            auto image = std::make_shared<Image>(ImageType(marginPicture()));
            image->set_scale(c.scale);
            image->angle = c.angle;
            image->set_flipped(c.flipped);
            image->smooth = c.smooth;
            image->originX = 32;
            image->originY = 24;
            return image;
        };
        expectTrimmed(make, 80, 60, c.areaShare, c.what);
    }
}

TEST_F(TrimmedTiles, StripFramesAndTurnedRegionsAreEachTrimmedToTheirOwnPart) {
    for (int frame : {0, 1, 2}) {
        auto make = [frame]() -> std::shared_ptr<Graphic> {
            auto strip = std::make_shared<Spritemap>(Graphic::TileType(marginPicture(3)), 64, 48);
            strip->set_frame(frame);
            strip->set_flipped(frame == 1);
            return strip;
        };
        expectTrimmed(make, 40, 30, 0.35, "frame " + std::to_string(frame));
    }
    for (double angle : {0.0, 15.0}) {
        auto make = [angle]() -> std::shared_ptr<Graphic> {
            // Stored a quarter turn clockwise: shown 48 wide and 64 high.
            auto region = AtlasData::create(marginPicture())->createRegion(platform::Rectangle(0, 0, 64, 48));
            region->rotated = true;
            auto image = std::make_shared<Image>(ImageType(region));
            image->angle = angle;
            return image;
        };
        expectTrimmed(make, 50, 20, 0.2, "turned region at " + std::to_string(angle));
    }
}

TEST_F(TrimmedTiles, ASmoothedPictureDrawnSmallShowsTheSameTrimmedThroughTheWindowsFiltering) {
    // The window's renderers hold a smoothed picture drawn small at the size drawn and filter it, so
    // each texel of that texture spreads over several of the picture's: what a trimmed tile leaves out
    // must lie beyond that reach. Texture levels are the renderer's for these scales.
    struct Case {
        double scale, level, angle;
    };
    const Case cases[] = {{0.25, 0.25, 0}, {0.5, 0.5, 0}, {0.25, 0.25, 30}, {0.5, 0.5, 200}};
    for (const Case& c : cases) {
        std::shared_ptr<BitmapData> frames[2];
        for (bool exact : {false, true}) {
            platform::Lib::stage()->partialQuadsExact = exact;
            auto image = std::make_shared<Image>(ImageType(marginPicture()));
            image->set_scale(c.scale);
            image->angle = c.angle;
            image->smooth = true;
            image->originX = 32;
            image->originY = 24;
            auto scene = std::make_shared<Scene>();
            scene->addGraphic(image, 0, 80, 60);
            engine->set_scene(scene);
            platform::Headless::step(2);
            frames[exact] = std::make_shared<BitmapData>(160, 120, true, 0xFF202020);
            gfxtest::drawTilesFiltered(scene->sprite->graphics(), *frames[exact], c.level);
        }
        const std::string what = "scale " + std::to_string(c.scale) + ", angle " + std::to_string(c.angle);
        EXPECT_EQ(gfxtest::countDifferences(*frames[0], *frames[1], 1), 0) << what;
        EXPECT_GT(gfxtest::countDifferences(*frames[0], BitmapData(160, 120, true, 0xFF202020), 0), 10)
            << what << ": the picture shows";
    }
}

TEST_F(TrimmedTiles, SdlsSoftwareRendererDrawsWholeTilesAndNothingOfAWhollyTransparentOne) {
    // Left off, as on a software renderer: the whole rectangle is drawn.
    auto image = std::make_shared<Image>(ImageType(marginPicture()));
    tilesOf(image, 10, 10);
    EXPECT_DOUBLE_EQ(platform::Headless::lastFrameStats().coveredArea, 64.0 * 48.0);
    for (bool exact : {false, true}) {
        platform::Lib::stage()->partialQuadsExact = exact;
        tilesOf(std::make_shared<Image>(ImageType(std::make_shared<BitmapData>(20, 20, true, 0))), 10, 10);
        EXPECT_EQ(platform::Headless::lastFrameStats().triangles, 0) << "exact " << exact;
    }
}

TEST(OpaqueBlocks, BoundsHoldWhatShowsAndNoMore) {
    // 40 × 20, transparent but for a pixel at (13, 5), one at (30, 17) at alpha 1/255, and a bar from
    // (17, 9) to (22, 10) crossing from block (2, 1) into block (2, 1)'s right neighbour.
    std::vector<std::uint32_t> pixels(40 * 20, 0x00FFFFFF);
    pixels[5 * 40 + 13] = 0xFF000000;
    pixels[17 * 40 + 30] = 0x01000000;
    for (int y = 9; y <= 10; ++y)
        for (int x = 17; x <= 22; ++x)
            pixels[static_cast<std::size_t>(y * 40 + x)] = 0x80FF0000;
    OpaqueBlocks blocks(pixels.data(), 40, 20);
    struct Case {
        platform::Rectangle area, expected;
    };
    const Case cases[] = {
        {{0, 0, 40, 20}, {13, 5, 18, 13}}, // exactly the three things that show
        {{16, 8, 8, 8}, {17, 9, 6, 2}},    // a block-aligned frame: exact
        {{10, 3, 5, 4}, {13, 5, 1, 1}},    // inside one block that shows
        {{0, 0, 8, 20}, {}},               // the first block column holds nothing
        {{16, 0, 8, 8}, {}},               // nor does block (2, 0)
        {{20, 10, 20, 10}, {20, 10, 11, 8}},
        {{-5, -5, 20, 12}, {13, 5, 1, 1}}, // cut to the picture first
        {{45, 0, 10, 10}, {}},             // outside it
        {{18, 9, 2, 1}, {18, 9, 2, 1}},    // cut inside a box
        {{8, 0, 4, 8}, {}},                // beside the only texel of its block
    };
    // Read in bands of 3 rows, which cut across blocks, as pictures that are not held are read.
    OpaqueBlocks banded(40, 20, false);
    for (int row = 0; row < 20; row += 3)
        banded.addRows(row, std::min(3, 20 - row), pixels.data() + row * 40);
    for (const Case& c : cases) {
        EXPECT_EQ(blocks.bounds(c.area).toString(), c.expected.toString()) << c.area.toString();
        EXPECT_EQ(banded.bounds(c.area).toString(), c.expected.toString()) << "banded " << c.area.toString();
    }
}

TEST_F(DrawOnlyWhatShows, GraphicsThatCannotShowQueueNoTile) {
    start();
    struct Case {
        const char* what;
        double x, y;
        std::function<void(Image&)> set;
        int triangles;
    };
    const Case cases[] = {
        {"on the stage", 10, 10, [](Image&) {}, 2},
        {"partly on the stage", -10, -5, [](Image&) {}, 2},
        {"at alpha 0", 10, 10, [](Image& i) { i.set_alpha(0); }, 0},
        {"right of the stage", 80, 10, [](Image&) {}, 0},
        {"above the stage", 10, -20, [](Image&) {}, 0},
        {"turned off the stage", -30, 10, [](Image& i) { i.angle = 180; }, 0},
        {"turned onto the stage", 90, 10, [](Image& i) { i.angle = 180; }, 2},
        {"scaled to nothing", 10, 10, [](Image& i) { i.set_scale(0); }, 0},
    };
    for (const Case& c : cases) {
        auto image =
            std::make_shared<Image>(ImageType(std::make_shared<BitmapData>(20, 20, true, 0xFFFFFFFF)));
        c.set(*image);
        frameOf(image, c.x, c.y);
        EXPECT_EQ(platform::Headless::lastFrameStats().triangles, c.triangles) << c.what;
    }
}

TEST_F(DrawOnlyWhatShows, ATileThatCannotShowEndsTheRunOfItsTextureAsAShownOneWould) {
    start();
    // Texture A holds a red cell and a green one. Green, unsmoothed, is drawn over red, smoothed, with a
    // tile of texture B between them. Within one run of A the plain tiles are drawn before the smoothed
    // ones, so green shows on top only because B's tile ends the first run, shown or not.
    constexpr std::uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF;
    auto cells = std::make_shared<BitmapData>(8, 4, true, RED);
    cells->fillRect(platform::Rectangle(4, 0, 4, 4), GREEN);
    auto a = AtlasData::create(cells);
    struct Case {
        const char* what;
        double x;
        std::uint32_t fill;
        std::function<void(Image&)> set;
    };
    const Case cases[] = {
        {"shown beside them", 30, BLUE, [](Image&) {}},
        {"at alpha 0", 0, BLUE, [](Image& i) { i.set_alpha(0); }},
        {"off the stage", 100, BLUE, [](Image&) {}},
        {"wholly transparent", 0, 0x00000000, [](Image&) {}},
        {"scaled to nothing", 0, BLUE, [](Image& i) { i.set_scale(0); }},
    };
    for (const Case& c : cases) {
        auto red = std::make_shared<Image>(ImageType(a->createRegion(platform::Rectangle(0, 0, 4, 4))));
        red->smooth = true;
        red->set_scale(5);
        auto other = std::make_shared<Image>(ImageType(std::make_shared<BitmapData>(4, 4, true, c.fill)));
        other->set_x(c.x);
        c.set(*other);
        auto green = std::make_shared<Image>(ImageType(a->createRegion(platform::Rectangle(4, 0, 4, 4))));
        green->smooth = false;
        green->set_scale(5);
        auto list = std::make_shared<Graphiclist>(std::vector<std::shared_ptr<Graphic>>{red, other, green});
        auto frame = frameOf(list, 10, 10);
        EXPECT_EQ(frame->getPixel32(20, 20), GREEN) << "B's tile " << c.what;
    }
}

TEST_F(DrawOnlyWhatShows, TilesQueuedAfterAPassAreNotCulledByItsView) {
    start();
    frameOf(std::make_shared<Image>(ImageType(std::make_shared<BitmapData>(20, 20, true, 0xFFFFFFFF))), 10, 10);
    auto data = AtlasData::create(std::make_shared<BitmapData>(20, 20, true, 0xFFFFFFFF));
    data->createRegion(platform::Rectangle(0, 0, 20, 20))->draw(200, 200, 0);
    EXPECT_GT(data->dataIndex(), 0) << "a tile, far outside the last pass's stage";
    AtlasData::set_active(nullptr);
}

} // namespace
