// Immediate drawing compared with expected pixels: single-pixel lines and circles, rectangles through
// the pixel fill and through the vector transfer, hitboxes, vector lines, circles and curves, graphics
// and entities with the engine camera, text, targets and cameras, the hardware overlay, and drawing
// without a target.
#include "GraphicsTestSupport.h"

#include "engine/EngineTestSupport.h"

#include "engine/Engine.h"
#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/graphics/Draw.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Text.h"
#include "engine/graphics/atlas/AtlasData.h"
#include "engine/graphics/atlas/AtlasRegion.h"
#include "platform/Stage.h"
#include "support/TestFonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace quarrow;
using platform::BitmapData;
using Pixels = std::set<std::pair<int, int>>;

namespace {

constexpr int SIZE = 32;
// Shapes are drawn with a camera of (−10, −10), so that coordinates down to −10 land in the bitmap.
constexpr int SHIFT = 10;

class DrawTest : public gfxtest::BufferModeTest {
protected:
    void SetUp() override {
        BufferModeTest::SetUp();
        target = std::make_shared<BitmapData>(SIZE, SIZE, true, 0);
        QRW::buffer = target;
        Draw::init();
        Draw::resetTarget();
    }
    /// Draws with the shifting camera.
    void shifted() { Draw::setTarget(target, std::make_shared<platform::Point>(-SHIFT, -SHIFT)); }
    /// Lit pixels, in the coordinates given to the drawing (the shift taken back out).
    Pixels lit(int shift = SHIFT) const {
        Pixels out;
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x)
                if (target->getPixel32(x, y)) out.insert({x - shift, y - shift});
        return out;
    }
    void clear() { target->fillRect(target->rect(), 0); }

    std::shared_ptr<BitmapData> target;
};

/// A 2 × 2 opaque red image, drawn in software.
std::shared_ptr<Image> redSquare() {
    return std::make_shared<Image>(
        ImageType::fromBitmapData(std::make_shared<BitmapData>(2, 2, true, 0xFFFF0000)));
}

} // namespace

TEST_F(DrawTest, PixelLinesStepWithAnErrorStartingAtOneHalf) {
    struct Case {
        int x1, y1, x2, y2;
        Pixels pixels;
    };
    for (const Case& c : {
             Case{0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
             Case{3, 3, 3, 3, {{3, 3}}},
             Case{0, 0, 0, -3, {{0, 0}, {0, -1}, {0, -2}, {0, -3}}},
             Case{0, 0, -3, 0, {{0, 0}, {-1, 0}, {-2, 0}, {-3, 0}}},
             Case{0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
             Case{4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}}, // not the same pixels backwards
             Case{0, 0, -2, 5, {{0, 0}, {0, 1}, {-1, 2}, {-1, 3}, {-2, 4}, {-2, 5}}},
         }) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        clear();
        shifted();
        Draw::line(c.x1, c.y1, c.x2, c.y2, 0x00FF00); // a colour without alpha is drawn opaque
        EXPECT_EQ(lit(), c.pixels);
        for (auto [x, y] : c.pixels)
            EXPECT_EQ(target->getPixel32(x + SHIFT, y + SHIFT), 0xFF00FF00u);
    }
}

TEST_F(DrawTest, PixelCirclesFollowTheMidpointRule) {
    shifted();
    Draw::circle(0, 0, 1);
    EXPECT_EQ(lit(), (Pixels{{0, 1}, {0, -1}, {1, 0}, {-1, 0}}));
    clear();
    Draw::circle(5, 5, 0);
    EXPECT_EQ(lit(), (Pixels{{5, 5}}));
    clear();
    Draw::circle(5, 5, -2);
    EXPECT_EQ(lit(), (Pixels{{5, 7}, {5, 3}, {3, 5}, {7, 5}}));
    clear();
    Draw::circle(0, 0, 5, 0x123456);
    Pixels ring = lit();
    EXPECT_EQ(ring.size(), 28u);
    for (auto [x, y] : ring) {
        EXPECT_TRUE(ring.count({-x, y}) && ring.count({x, -y}) && ring.count({y, x})) << x << "," << y;
        EXPECT_LT(std::abs(std::hypot(x, y) - 5), 0.75) << x << "," << y;
        EXPECT_EQ(target->getPixel32(x + SHIFT, y + SHIFT), 0xFF123456u);
    }
}

TEST_F(DrawTest, ACameraMovesPixelsByWholePixelsAndShapesExactly) {
    auto camera = std::make_shared<platform::Point>(10.7, 0);
    Draw::setTarget(target, camera);
    Draw::line(12, 1, 14, 1);
    Draw::circle(13, 10, 0);
    EXPECT_EQ(lit(0), (Pixels{{2, 1}, {3, 1}, {4, 1}, {3, 10}}));
    clear();
    // 13 − 10.7 = 2.3: pixel centres 2.5 … 5.5 lie inside, 6.5 does not (a camera of 10 would say 3 … 6).
    Draw::rectPlus(13, 20, 4, 4, 0xFFFFFF);
    EXPECT_NE(target->getPixel32(2, 21), 0u);
    EXPECT_NE(target->getPixel32(5, 21), 0u);
    EXPECT_EQ(target->getPixel32(6, 21), 0u);
}

TEST_F(DrawTest, RectanglesFillPixelsOrGoThroughTheTransfer) {
    target->fillRect(target->rect(), 0xFFFFFFFF);
    Draw::rect(2, 3, 4, 5, 0x00FF0000); // alpha 1, no blend: opaque pixels whatever the top byte
    EXPECT_EQ(target->getPixel32(2, 3), 0xFFFF0000u);
    EXPECT_EQ(target->getPixel32(5, 7), 0xFFFF0000u);
    EXPECT_EQ(target->getPixel32(6, 7), 0xFFFFFFFFu);
    EXPECT_EQ(target->getPixel32(5, 8), 0xFFFFFFFFu);

    // Half alpha is blended over the white through the scratch sprite.
    Draw::rect(10, 10, 4, 4, 0x0000FF, 0.5);
    std::uint32_t p = target->getPixel32(11, 11);
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 128, 2);
    EXPECT_EQ(p & 0xFF, 0xFFu);
    EXPECT_EQ(target->getPixel32(14, 14), 0xFFFFFFFFu);

    // A blend mode sends even an opaque rectangle through the transfer.
    target->fillRect(target->rect(), 0xFF202020);
    Draw::setTarget(target, nullptr, platform::BlendMode::ADD);
    Draw::rect(0, 0, 2, 2, 0x404040);
    EXPECT_EQ(target->getPixel32(1, 1), 0xFF606060u);
}

TEST_F(DrawTest, HitboxOutlinesAndBoxes) {
    auto e = std::make_shared<Entity>(3, 4);
    e->width = 1;
    e->height = 1;
    Draw::hitbox(e);
    EXPECT_EQ(lit(0), (Pixels{{3, 4}}));

    clear();
    e->set_x(6);
    e->set_y(6);
    e->width = 4;
    e->height = 3;
    e->originX = 1;
    e->originY = 2;
    Draw::hitbox(e, true, 0x00FF00);
    EXPECT_EQ(lit(0),
              (Pixels{{5, 4}, {6, 4}, {7, 4}, {8, 4}, {5, 5}, {8, 5}, {5, 6}, {6, 6}, {7, 6}, {8, 6}}));
    EXPECT_EQ(target->getPixel32(5, 4), 0xFF00FF00u);

    clear();
    Draw::hitbox(e, false, 0x0000FF);
    EXPECT_EQ(lit(0).size(), 12u);
    EXPECT_EQ(target->getPixel32(6, 5), 0xFF0000FFu);
    Draw::hitbox(nullptr); // nothing to draw
}

TEST_F(DrawTest, VectorLinesCirclesAndCurves) {
    Draw::linePlus(2, 10, 20, 10, 0x0000FF, 1, 3);
    EXPECT_EQ(target->getPixel32(10, 10), 0xFF0000FFu);
    EXPECT_EQ(target->getPixel32(10, 14), 0u);

    clear();
    Draw::circlePlus(16, 16, 5, 0xFF00FF);
    EXPECT_EQ(target->getPixel32(16, 16), 0xFFFF00FFu);
    EXPECT_EQ(target->getPixel32(16, 23), 0u);
    clear();
    Draw::circlePlus(16, 16, 8, 0xFF00FF, 1, false, 2);
    EXPECT_EQ(target->getPixel32(16, 16), 0u);
    EXPECT_EQ(target->getPixel32(16, 8), 0xFFFF00FFu);

    clear();
    // The quadratic through (0, 0) and (20, 0) pulled by (10, 20) passes (10, 10) halfway.
    Draw::curve(0, 0, 10, 20, 20, 0, 2, 0xFF0000);
    bool nearMiddle = false;
    for (int y = 9; y <= 11; ++y)
        nearMiddle = nearMiddle || target->getPixel32(10, y) == 0xFFFF0000u;
    EXPECT_TRUE(nearMiddle);
    EXPECT_EQ(target->getPixel32(10, 2), 0u);
    EXPECT_EQ(target->getPixel32(10, 16), 0u);

    clear();
    Draw::rectPlus(4, 4, 10, 10, 0x00FF00, 1, false, 1); // an outline
    EXPECT_EQ(target->getPixel32(8, 8), 0u);
    EXPECT_NE(target->getPixel32(8, 4) | target->getPixel32(8, 3) | target->getPixel32(8, 5), 0u);
}

TEST_F(DrawTest, GraphicsAreDrawnWithTheEngineCamera) {
    auto image = redSquare();
    Draw::graphic(image, 5, 6);
    EXPECT_EQ(lit(0), (Pixels{{5, 6}, {6, 6}, {5, 7}, {6, 7}}));

    clear();
    image->relative = false; // placed at world coordinates: x and y are ignored
    Draw::graphic(image, 5, 6);
    EXPECT_EQ(lit(0), (Pixels{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));

    clear();
    image->relative = true;
    *QRW::camera = platform::Point(2, 1);
    Draw::setTarget(target, std::make_shared<platform::Point>(-20, -20)); // shapes only
    Draw::graphic(image, 5, 6);
    EXPECT_EQ(lit(0), (Pixels{{3, 5}, {4, 5}, {3, 6}, {4, 6}}));

    clear();
    image->set_visible(false);
    Draw::graphic(image, 5, 6);
    Draw::graphic(nullptr);
    EXPECT_TRUE(lit(0).empty());
}

TEST_F(DrawTest, EntitiesDrawTheirGraphicAtTheirPositionWhenAsked) {
    auto spy = std::make_shared<enginetest::SpyGraphic>();
    auto e = std::make_shared<Entity>(10.5, 3, spy);
    Draw::entity(e, 2, 2, true);
    EXPECT_EQ(spy->renders, 1);
    EXPECT_EQ(spy->lastPoint, platform::Point(12, 5));
    Draw::entity(e, 2, 2);
    EXPECT_EQ(spy->lastPoint, platform::Point(2, 2));
    e->visible = false;
    Draw::entity(e, 2, 2);
    EXPECT_EQ(spy->renders, 2);
}

TEST_F(DrawTest, TargetsAndCamerasLastUntilTheNextReset) {
    *QRW::camera = platform::Point(5, 5);
    Draw::resetTarget();
    Draw::line(6, 6, 6, 6);
    EXPECT_EQ(lit(0), (Pixels{{1, 1}}));

    auto other = std::make_shared<BitmapData>(8, 8, true, 0);
    Draw::setTarget(other); // no camera: nothing is shifted
    Draw::line(6, 6, 6, 6);
    EXPECT_EQ(other->getPixel32(6, 6), 0xFFFFFFFFu);
    EXPECT_EQ(Draw::get_target(), other);

    Draw::resetTarget();
    EXPECT_EQ(Draw::get_target(), target);
    EXPECT_FALSE(Draw::blend.has_value());
    Draw::line(7, 7, 7, 7);
    EXPECT_EQ(target->getPixel32(2, 2), 0xFFFFFFFFu);
}

TEST_F(DrawTest, TextIsDrawnLikeATextGraphic) {
    test::registerTestFonts();
    Draw::text("Draw", 3, 4);
    auto expected = std::make_shared<BitmapData>(SIZE, SIZE, true, 0);
    Text("Draw", 3, 4).render(*expected, QRW::zero, platform::Point());
    int ink = 0;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            EXPECT_EQ(target->getPixel32(x, y), expected->getPixel32(x, y));
            ink += target->getPixel32(x, y) != 0;
        }
    EXPECT_GT(ink, 10);
    platform::Font::clearRegistry();
}

TEST_F(DrawTest, WithoutATargetNothingIsDrawn) {
    test::registerTestFonts();
    QRW::buffer.reset();
    Draw::resetTarget();
    Draw::line(0, 0, 5, 5);
    Draw::circle(3, 3, 2);
    Draw::rect(0, 0, 4, 4);
    Draw::rect(0, 0, 4, 4, 0xFFFFFF, 0.5);
    Draw::linePlus(0, 0, 5, 5);
    Draw::rectPlus(0, 0, 4, 4);
    Draw::circlePlus(3, 3, 2);
    Draw::curve(0, 0, 1, 1, 2, 0);
    Draw::hitbox(std::make_shared<Entity>());
    Draw::graphic(redSquare());
    Draw::text("nothing");
    Draw::drawToScreen();
    EXPECT_TRUE(lit(0).empty());

    // The hardware mode has no screen buffer: text needs a target from setTarget.
    QRW::renderMode = RenderMode::HARDWARE;
    Draw::init();
    Draw::resetTarget();
    Draw::text("nothing");
    Draw::setTarget(target);
    Draw::text("Shown");
    EXPECT_FALSE(lit(0).empty());
    platform::Font::clearRegistry();
}

TEST_F(DrawTest, HardwareShapesGoOnOneOverlayWithTheScreenTransform) {
    QRW::renderMode = RenderMode::HARDWARE;
    platform::Stage stage(64, 64, 0);
    QRW::stage = &stage;
    auto other = std::make_shared<platform::Sprite>();
    Draw::init();
    stage.addChild(other);
    Draw::init(); // on top again, not a second overlay
    ASSERT_TRUE(Draw::get_overlay());
    EXPECT_EQ(stage.numChildren(), 2);
    EXPECT_EQ(stage.getChildAt(1), Draw::get_overlay());

    auto screen = std::make_shared<Screen>();
    QRW::screen = screen;
    screen->set_scale(0.5);
    Draw::resetTarget();
    const platform::Graphics& g = Draw::get_overlay()->graphics();

    // An outlined hitbox is a filled box here, in game pixels scaled by the screen.
    auto e = std::make_shared<Entity>(4, 6);
    e->width = 8;
    e->height = 4;
    Draw::hitbox(e, true, 0xFF0000);
    BitmapData shown(64, 64, true, 0);
    shown.draw(stage);
    EXPECT_EQ(g.bounds(), platform::Rectangle(4, 6, 8, 4));
    EXPECT_EQ(shown.getPixel32(3, 4), 0xFFFF0000u); // the box's centre (8, 8) at half scale
    EXPECT_EQ(shown.getPixel32(7, 4), 0u);

    // A line ends with no line style, so a later fill gets no outline.
    Draw::linePlus(0, 30, 40, 30, 0x00FF00, 1, 2);
    Draw::rect(20, 40, 10, 10, 0x0000FF);
    shown.fillRect(shown.rect(), 0);
    shown.draw(stage);
    EXPECT_EQ(shown.getPixel32(12, 22), 0xFF0000FFu);
    EXPECT_EQ(shown.getPixel32(10, 20), 0xFF0000FFu); // the corner: no outline of another colour
    bool line = false;
    for (int y = 13; y <= 16; ++y)
        line = line || shown.getPixel32(10, y) == 0xFF00FF00u;
    EXPECT_TRUE(line);

    // The overlay's drawing lasts until the next reset.
    Draw::resetTarget();
    EXPECT_TRUE(g.batches().empty());
    stage.removeChild(Draw::get_overlay().get());
    QRW::stage = nullptr;
}

TEST_F(DrawTest, HardwareGraphicsQueueTiles) {
    QRW::renderMode = RenderMode::HARDWARE;
    auto image =
        std::make_shared<Image>(ImageType::fromBitmapData(std::make_shared<BitmapData>(4, 4, true, ~0u)));
    *QRW::camera = platform::Point(1, 1);
    Draw::graphic(image, 10, 20, 3);
    auto texture = AtlasData::get_active();
    ASSERT_TRUE(texture);
    ASSERT_GE(texture->smoothDataIndex(), 2); // images are smoothed unless the stage quality is low
    EXPECT_EQ(texture->smoothData()[0], 9);
    EXPECT_EQ(texture->smoothData()[1], 19);
}
