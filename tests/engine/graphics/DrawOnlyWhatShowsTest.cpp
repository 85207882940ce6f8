// Hardware drawing spends nothing on what cannot show: a graphic at alpha 0 or wholly off the stage
// queues no tile, and a picture with transparent margins is drawn as its opaque part only, looking
// exactly as the whole picture would at every scale, turn and mirroring, for images, strip frames and
// turned atlas regions.
#include "GraphicsTestSupport.h"

#include "engine/Engine.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/atlas/AtlasRegion.h"
#include "platform/Headless.h"

#include <functional>

using namespace quarrow;
using gfxtest::GraphicsTest;
using platform::BitmapData;

namespace {

class DrawOnlyWhatShows : public GraphicsTest {
protected:
    void TearDown() override {
        engine.reset();
        platform::Headless::shutdown();
        GraphicsTest::TearDown();
    }
    void start() {
        platform::Headless::start(80, 60, nullptr, 60, 0x000000);
        engine = std::make_shared<Engine>(80, 60, 60, false, RenderMode::HARDWARE);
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

    std::shared_ptr<Engine> engine;
};

/// A 40 × 30 picture transparent but for a patterned block at (14, 9) of 13 × 12 with a half-transparent
/// rim. With specks set, the corners hold pixels of alpha 1/255, so that nothing of the picture is
/// transparent margin and it is drawn whole.
std::shared_ptr<BitmapData> marginPicture(bool specks, int frames = 1, int width = 40) {
    auto picture = std::make_shared<BitmapData>(width * frames, 30, true, 0);
    // (drawn at the window's scale, a picture is trimmed by less: the margin left for filtering grows)
    for (int f = 0; f < frames; ++f) {
        int left = f * width + 14 - 3 * f, top = 9 + 2 * f;
        picture->copyPixels(*gfxtest::pattern(13, 12), platform::Rectangle(0, 0, 13, 12),
                            platform::Point(left, top));
        picture->fillRect(platform::Rectangle(left, top, 13, 1), 0x80FFFF00);
        if (!specks) continue;
        for (int corner = 0; corner < 4; ++corner)
            picture->setPixel32(f * width + (corner % 2) * (width - 1), (corner / 2) * 29, 0x01000000);
    }
    return picture;
}

/// Pixels of a that no pixel of b within one pixel matches (and the other way round). The software
/// renderer rounds a quad's edges and texture steps from its corners, so a smaller quad over the same
/// picture may land a texel edge one pixel over; anything more is a different picture.
int differencesBeyondOnePixel(const BitmapData& a, const BitmapData& b) {
    int count = 0;
    for (const auto& [one, other] : {std::pair{&a, &b}, std::pair{&b, &a}})
        for (int y = 0; y < one->height(); ++y)
            for (int x = 0; x < one->width(); ++x) {
                bool matched = false;
                for (int dy = -1; dy <= 1 && !matched; ++dy)
                    for (int dx = -1; dx <= 1 && !matched; ++dx)
                        matched = gfxtest::channelDistance(one->getPixel32(x, y), other->getPixel32(x + dx, y + dy)) <= 1;
                if (!matched) ++count;
            }
    return count;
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
        auto image = std::make_shared<Image>(ImageType(std::make_shared<BitmapData>(20, 20, true, 0xFFFFFFFF)));
        c.set(*image);
        frameOf(image, c.x, c.y);
        EXPECT_EQ(platform::Headless::lastFrameStats().triangles, c.triangles) << c.what;
    }
    // A wholly transparent picture shows nothing either.
    frameOf(std::make_shared<Image>(ImageType(std::make_shared<BitmapData>(20, 20, true, 0))), 10, 10);
    EXPECT_EQ(platform::Headless::lastFrameStats().triangles, 0);
}

TEST_F(DrawOnlyWhatShows, ATrimmedImageLooksAsTheWholePictureAtEveryScaleTurnAndMirroring) {
    start();
    struct Case {
        const char* what;
        double scale, angle;
        bool flipped, smooth;
    };
    const Case cases[] = {
        {"as it is", 1, 0, false, false},         {"smoothed", 1, 0, false, true},
        {"halved", 0.5, 0, false, true},          {"at the window's scale", 0.26, 0, false, true},
        {"doubled", 2, 0, false, true},           {"turned", 1, 30, false, true},
        {"mirrored", 1, 0, true, false},          {"mirrored, turned, halved", 0.5, 200, true, true},
        {"mirrored and doubled", 2, 0, true, false},
    };
    for (const Case& c : cases) {
        double area[2];
        std::shared_ptr<BitmapData> frames[2];
        for (int specks = 0; specks < 2; ++specks) {
            auto image = std::make_shared<Image>(ImageType(marginPicture(specks == 1)));
            image->set_scale(c.scale);
            image->angle = c.angle;
            image->set_flipped(c.flipped);
            image->smooth = c.smooth;
            image->originX = 20;
            image->originY = 15;
            frames[specks] = frameOf(image, 40, 30);
            area[specks] = platform::Headless::lastFrameStats().coveredArea;
        }
        EXPECT_EQ(differencesBeyondOnePixel(*frames[0], *frames[1]), 0) << c.what;
        if (c.angle == 0) {
            EXPECT_LT(area[0], area[1] * 0.7) << c.what << ": the margins are not drawn";
        }
    }
}

TEST_F(DrawOnlyWhatShows, StripFramesAndTurnedRegionsAreTrimmedEachToItsOwnOpaquePart) {
    start();
    for (int frame : {0, 1, 2}) {
        std::shared_ptr<BitmapData> frames[2];
        double area[2];
        for (int specks = 0; specks < 2; ++specks) {
            auto strip = std::make_shared<Spritemap>(Graphic::TileType(marginPicture(specks == 1, 3)), 40, 30);
            strip->set_frame(frame);
            strip->set_flipped(frame == 1);
            frames[specks] = frameOf(strip, 20, 10);
            area[specks] = platform::Headless::lastFrameStats().coveredArea;
        }
        EXPECT_EQ(differencesBeyondOnePixel(*frames[0], *frames[1]), 0) << "frame " << frame;
        EXPECT_LT(area[0], area[1] * 0.6) << "frame " << frame;
    }
    for (double angle : {0.0, 15.0}) {
        std::shared_ptr<BitmapData> frames[2];
        for (int specks = 0; specks < 2; ++specks) {
            auto data = AtlasData::create(marginPicture(specks == 1));
            // Stored a quarter turn clockwise: shown 30 wide and 40 high.
            auto region = data->createRegion(platform::Rectangle(0, 0, 40, 30));
            region->rotated = true;
            auto image = std::make_shared<Image>(ImageType(region));
            image->angle = angle;
            EXPECT_EQ(image->get_width(), 30);
            EXPECT_EQ(image->get_height(), 40);
            frames[specks] = frameOf(image, 25, 5);
        }
        EXPECT_EQ(differencesBeyondOnePixel(*frames[0], *frames[1]), 0) << "turned region at " << angle;
    }
}

} // namespace
