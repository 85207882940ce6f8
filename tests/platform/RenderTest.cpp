// Headless frames checked pixel by pixel: tiles through every record flag and blend mode, vector shapes,
// the number of draw calls a drawing needs, and display objects drawn into bitmaps.
#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Globals.h"
#include "platform/Graphics.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/Stage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr std::uint32_t BACKGROUND = 0x404040;
constexpr std::uint32_t RED = 0xFFFF0000;
constexpr std::uint32_t BLUE = 0xFF0000FF;
constexpr std::uint32_t WHITE = 0xFFFFFFFF;

// 16 × 8: columns 0–3 red, 4–7 blue, 8–15 white. A tile over (0, 0, 8, 8) tells its orientation by
// which side is red; a tile over (8, 0, 8, 8) shows colour multipliers undisturbed.
std::shared_ptr<BitmapData> makeSheetImage() {
    auto image = std::make_shared<BitmapData>(16, 8, true, 0);
    image->fillRect(Rectangle(0, 0, 4, 8), RED);
    image->fillRect(Rectangle(4, 0, 4, 8), BLUE);
    image->fillRect(Rectangle(8, 0, 8, 8), WHITE);
    return image;
}

std::string hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// Compares the red, green and blue channels of two pixels within tolerance.
::testing::AssertionResult near(std::uint32_t actual, std::uint32_t expected, int tolerance = 2) {
    for (int shift : {16, 8, 0}) {
        int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            return ::testing::AssertionFailure() << "pixel " << hex(actual) << ", expected " << hex(expected);
        }
    }
    return ::testing::AssertionSuccess();
}

class HeadlessRender : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::start(64, 64, [this] {
            sprite = std::make_shared<Sprite>();
            Lib::current()->addChild(sprite);
        }, 60, BACKGROUND);
        sheet = std::make_unique<Tilesheet>(makeSheetImage());
        // Tile 1 is the red and blue square, placed by its centre.
        Point centre(4, 4);
        sheet->addTileRect(Rectangle(8, 0, 8, 8));
        sheet->addTileRect(Rectangle(0, 0, 8, 8), &centre);
    }

    std::shared_ptr<BitmapData> frame() {
        Headless::step();
        return Headless::capture();
    }

    std::shared_ptr<Sprite> sprite;
    std::unique_ptr<Tilesheet> sheet;
};

struct TileCase {
    const char* name;
    int flags;
    std::vector<double> record;
    // Pixels to check: x, y, expected colour (0xRRGGBB compared in its channels).
    std::vector<std::tuple<int, int, std::uint32_t>> expect;
};

void PrintTo(const TileCase& c, std::ostream* os) {
    *os << c.name;
}

class TileFlags : public HeadlessRender, public ::testing::WithParamInterface<TileCase> {};

TEST_P(TileFlags, DrawsTheRecordAsLaidOutByTheFlags) {
    const TileCase& c = GetParam();
    sheet->drawTiles(sprite->graphics(), c.record, false, c.flags);
    auto image = frame();
    for (const auto& [x, y, color] : c.expect) {
        EXPECT_TRUE(near(image->getPixel32(x, y), color)) << c.name << " at " << x << "," << y;
    }
}

constexpr int RECT = Tilesheet::TILE_RECT;
constexpr int T2X2 = Tilesheet::TILE_TRANS_2x2;
constexpr int RGB = Tilesheet::TILE_RGB;
constexpr int ALPHA = Tilesheet::TILE_ALPHA;

INSTANTIATE_TEST_SUITE_P(
    Headless, TileFlags,
    ::testing::Values(
        // The tile's corner lands on (10, 10): red on the left, blue on the right, nothing beyond.
        TileCase{"rect", RECT, {10, 10, 0, 0, 8, 8}, {{11, 11, RED}, {16, 16, BLUE}, {18, 11, BACKGROUND}, {9, 9, BACKGROUND}}},
        // a = −1 mirrors about the corner: the tile spans 22…30 with red now on the right.
        TileCase{"mirror", RECT | T2X2, {30, 10, 0, 0, 8, 8, -1, 0, 0, 1},
                 {{29, 11, RED}, {23, 11, BLUE}, {31, 11, BACKGROUND}, {21, 11, BACKGROUND}}},
        // A 2× scale with a quarter turn: (px, py) → (x − 2·py, y + 2·px).
        TileCase{"turn", RECT | T2X2, {40, 10, 0, 0, 8, 8, 0, 2, -2, 0},
                 {{38, 12, RED}, {38, 24, BLUE}, {41, 12, BACKGROUND}}},
        TileCase{"rgb", RECT | RGB, {10, 10, 8, 0, 8, 8, 1, 0.5, 0.25}, {{13, 13, 0xFF8040}}},
        // Mirrored tiles keep their colour multipliers, alpha and blending: (0xFF8040 + 0x404040) / 2, and
        // 0x102030 added to 0x40.
        TileCase{"mirrored tint",
                 RECT | T2X2 | RGB | ALPHA,
                 {30, 10, 8, 0, 8, 8, -1, 0, 0, 1, 1, 0.5, 0.25, 0.5},
                 {{25, 13, 0xA06040}, {21, 13, BACKGROUND}}},
        TileCase{"mirrored add",
                 RECT | T2X2 | RGB | Tilesheet::TILE_BLEND_ADD,
                 {30, 10, 8, 0, 8, 8, -1, 0, 0, 1, 0.0625, 0.125, 0.1875},
                 {{25, 13, 0x506070}}},
        // Half alpha over 0x40: (255 + 64) / 2.
        TileCase{"alpha", RECT | ALPHA, {10, 10, 8, 0, 8, 8, 0.5}, {{13, 13, 0xA0A0A0}}},
        TileCase{"all four", RECT | T2X2 | RGB | ALPHA, {10, 10, 8, 0, 8, 8, 2, 0, 0, 2, 0, 1, 0, 1},
                 {{25, 25, 0x00FF00}, {27, 27, BACKGROUND}}},
        // Blends over the 0x40 background with a tinted white tile (0x40, 0x80, 0xC0).
        TileCase{"add", RECT | RGB | Tilesheet::TILE_BLEND_ADD, {10, 10, 8, 0, 8, 8, 0.25, 0.5, 0.75},
                 {{13, 13, 0x80C0FF}}},
        TileCase{"multiply", RECT | RGB | Tilesheet::TILE_BLEND_MULTIPLY, {10, 10, 8, 0, 8, 8, 0.25, 0.5, 0.75},
                 {{13, 13, 0x102030}}},
        // The software renderer has no screen blending; it falls back to add (and says so once).
        TileCase{"screen", RECT | RGB | Tilesheet::TILE_BLEND_SCREEN, {10, 10, 8, 0, 8, 8, 0.25, 0.5, 0.75},
                 {{13, 13, 0x80C0FF}}},
        // Tiles by id: registered rectangles placed by their centre.
        TileCase{"tile id", 0, {20, 20, 1}, {{17, 17, RED}, {22, 22, BLUE}, {25, 20, BACKGROUND}}}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name) if (ch == ' ') ch = '_';
        return name;
    });

// Every mirror and quarter turn of a tile, at scale 1 and 2, against the picture BitmapData::draw gives
// on the CPU: pixel for pixel, with a texture whose every texel differs from its neighbours, so that one
// column or row sampled twice or lost shows.
TEST_F(HeadlessRender, MirroredAndTurnedTilesMatchTheCpuDrawingExactly) {
    auto texture = std::make_shared<BitmapData>(10, 6, true, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            texture->setPixel32(x, y, 0xFF000000u | (20u * x + 15) << 16 | (40u * y + 15) << 8 | 0x80u);
    Tilesheet tiles(texture);
    // The part of the texture the tiles show: (1, 1, 8, 4), so that texels around it must stay unused.
    auto piece = std::make_shared<BitmapData>(8, 4, true, 0);
    piece->copyPixels(*texture, Rectangle(1, 1, 8, 4), Point(0, 0));
    struct Turn {
        const char* name;
        double a, b, c, d;
    };
    const Turn turns[] = {{"upright", 1, 0, 0, 1},       {"mirrored", -1, 0, 0, 1},
                          {"upside down", 1, 0, 0, -1},  {"half turn", -1, 0, 0, -1},
                          {"quarter turn", 0, 1, -1, 0}, {"three quarters", 0, -1, 1, 0},
                          {"transposed", 0, 1, 1, 0},    {"anti-transposed", 0, -1, -1, 0}};
    for (const Turn& t : turns) {
        for (double scale : {1.0, 2.0}) {
            double a = t.a * scale, b = t.b * scale, c = t.c * scale, d = t.d * scale;
            sprite->graphics().clear();
            tiles.drawTiles(sprite->graphics(), {32, 32, 1, 1, 8, 4, a, b, c, d}, false, RECT | T2X2);
            auto image = frame();
            BitmapData expected(64, 64, false, 0xFF000000u | BACKGROUND);
            Matrix m(a, b, c, d, 32, 32);
            expected.draw(*piece, &m);
            int wrong = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    if (image->getPixel32(x, y) != expected.getPixel32(x, y)) ++wrong;
            EXPECT_EQ(wrong, 0) << t.name << " at scale " << scale;
        }
    }
}

TEST_F(HeadlessRender, CountLimitsTheRecordsAndIncompleteOnesAreIgnored) {
    std::vector<double> data = {10, 10, 0, 0, 8, 8, 40, 40, 0, 0, 8, 8, 50, 50, 0};
    sheet->drawTiles(sprite->graphics(), data, false, RECT, 6);
    auto image = frame();
    EXPECT_TRUE(near(image->getPixel32(11, 11), RED));
    EXPECT_TRUE(near(image->getPixel32(41, 41), BACKGROUND));

    sprite->graphics().clear();
    sheet->drawTiles(sprite->graphics(), data, false, RECT);
    image = frame();
    EXPECT_TRUE(near(image->getPixel32(41, 41), RED));
    EXPECT_TRUE(near(image->getPixel32(51, 51), BACKGROUND));
}

TEST_F(HeadlessRender, SpriteTransformAndAlphaApplyToItsTiles) {
    sprite->x = 20;
    sprite->y = 5;
    sprite->scaleX = 2;
    sprite->alpha = 0.5;
    sheet->drawTiles(sprite->graphics(), {0, 0, 8, 0, 8, 8}, false, RECT);
    auto image = frame();
    EXPECT_TRUE(near(image->getPixel32(21, 6), 0xA0A0A0));
    EXPECT_TRUE(near(image->getPixel32(35, 12), 0xA0A0A0));
    EXPECT_TRUE(near(image->getPixel32(37, 6), BACKGROUND));
    sprite->visible = false;
    EXPECT_TRUE(near(frame()->getPixel32(21, 6), BACKGROUND));
}

TEST_F(HeadlessRender, TilesOfOneTextureShareADrawCall) {
    Tilesheet other(makeSheetImage());
    std::vector<double> tile = {0, 0, 0, 0, 8, 8};
    Graphics& g = sprite->graphics();
    sheet->drawTiles(g, tile, false, RECT);
    sheet->drawTiles(g, tile, false, RECT);
    other.drawTiles(g, tile, false, RECT);
    sheet->drawTiles(g, tile, false, RECT);
    frame();
    EXPECT_EQ(Headless::lastFrameDrawCalls(), 3); // A A B A

    // Smoothing and blending split runs too.
    g.clear();
    sheet->drawTiles(g, tile, false, RECT);
    sheet->drawTiles(g, tile, true, RECT);
    sheet->drawTiles(g, tile, true, RECT | Tilesheet::TILE_BLEND_ADD);
    frame();
    EXPECT_EQ(Headless::lastFrameDrawCalls(), 3);
}

TEST_F(HeadlessRender, VectorShapes) {
    Graphics& g = sprite->graphics();
    g.beginFill(0xFF0000);
    g.drawRect(4, 4, 20, 10);
    g.endFill();
    g.beginFill(0x00FF00);
    g.drawCircle(44, 44, 10);
    g.endFill();
    g.lineStyle(3, 0x0000FF);
    g.moveTo(4, 30);
    g.lineTo(30, 30);
    g.lineStyle(0, 0xFFFFFF);
    g.moveTo(4, 50);
    g.lineTo(30, 50);
    auto image = frame();
    struct Probe {
        int x, y;
        std::uint32_t color;
    };
    for (const Probe& p : {Probe{5, 5, 0xFF0000}, Probe{23, 13, 0xFF0000}, Probe{25, 5, BACKGROUND},
                           Probe{44, 44, 0x00FF00}, Probe{52, 44, 0x00FF00}, Probe{44, 36, 0x00FF00},
                           Probe{55, 44, BACKGROUND}, Probe{52, 52, BACKGROUND}, Probe{17, 30, 0x0000FF},
                           Probe{17, 29, 0x0000FF}, Probe{17, 33, BACKGROUND}, Probe{17, 52, BACKGROUND}}) {
        EXPECT_TRUE(near(image->getPixel32(p.x, p.y), p.color)) << p.x << "," << p.y;
    }
    // A hairline on a pixel boundary lights one of the two rows it straddles.
    EXPECT_TRUE(near(image->getPixel32(17, 49), 0xFFFFFF) || near(image->getPixel32(17, 50), 0xFFFFFF));
}

TEST_F(HeadlessRender, PathFillsAndOutlines) {
    Graphics& g = sprite->graphics();
    // A concave L-shape, filled and outlined, left open so that endFill closes it.
    g.lineStyle(3, 0xFFFFFF, 1, false, LineScaleMode::NORMAL, CapsStyle::NONE, JointStyle::MITER);
    g.beginFill(0xFF0000);
    g.moveTo(10, 10);
    g.lineTo(40, 10);
    g.lineTo(40, 20);
    g.lineTo(20, 20);
    g.lineTo(20, 40);
    g.lineTo(10, 40);
    g.endFill();
    auto image = frame();
    EXPECT_TRUE(near(image->getPixel32(15, 30), 0xFF0000));
    EXPECT_TRUE(near(image->getPixel32(35, 15), 0xFF0000));
    EXPECT_TRUE(near(image->getPixel32(30, 30), BACKGROUND)); // the notch stays empty
    EXPECT_TRUE(near(image->getPixel32(10, 25), 0xFFFFFF));   // the closing edge is outlined
    EXPECT_TRUE(near(image->getPixel32(30, 20), 0xFFFFFF));
}

TEST_F(HeadlessRender, BitmapsAndNestedSpritesCompose) {
    auto bitmap = std::make_shared<Bitmap>(makeSheetImage());
    bitmap->x = 2;
    bitmap->y = 2;
    auto inner = std::make_shared<Sprite>();
    inner->x = 30;
    inner->y = 30;
    inner->graphics().beginFill(0x00FF00);
    inner->graphics().drawRect(0, 0, 5, 5);
    sprite->addChild(bitmap);
    sprite->addChild(inner);
    sprite->x = 10;
    auto image = frame();
    EXPECT_TRUE(near(image->getPixel32(12, 2), RED));
    EXPECT_TRUE(near(image->getPixel32(20, 9), WHITE));
    EXPECT_TRUE(near(image->getPixel32(41, 31), 0x00FF00));
    EXPECT_EQ(Headless::lastFrameDrawCalls(), 2);

    // A changed bitmap is uploaded again.
    bitmap->bitmapData->fillRect(Rectangle(0, 0, 16, 8), BLUE);
    EXPECT_TRUE(near(frame()->getPixel32(20, 9), BLUE));
    // A disposed one is not drawn.
    bitmap->bitmapData->dispose();
    EXPECT_TRUE(near(frame()->getPixel32(20, 9), BACKGROUND));
}

TEST_F(HeadlessRender, AnOpaqueWhiteRectangleIsWhiteToItsEdgesAtAnyScale) {
    // Filled, as the game's bands and covers are; shown half transparent, drawn from the renderer's one
    // white texture, stretched or shrunk: under valgrind (ctest's valgrind.pictures), SDL reads nothing
    // of it that was never written.
    auto white = std::make_shared<Bitmap>(std::make_shared<BitmapData>(100, 20, true, WHITE));
    white->x = white->y = 2;
    sprite->addChild(white);
    for (double alpha : {1.0, 0.5}) {
        white->alpha = alpha;
        const std::uint32_t shown = alpha == 1 ? WHITE : 0xA0A0A0; // half of it over 0x40
        for (bool smooth : {false, true}) {
            for (double scale : {0.26, 1.0, 3.0}) {
                SCOPED_TRACE(std::to_string(scale) + (smooth ? ", smoothed" : "") + ", alpha " +
                             std::to_string(alpha));
                white->smoothing = smooth;
                white->scaleX = white->scaleY = scale;
                const int right = std::min(2 + static_cast<int>(100 * scale), 64) - 1;
                const int bottom = 2 + static_cast<int>(20 * scale); // the first row below it
                auto image = frame();
                EXPECT_TRUE(near(image->getPixel32(2, 2), shown));
                EXPECT_TRUE(near(image->getPixel32(right, bottom - 1), shown));
                EXPECT_TRUE(near(image->getPixel32(2, bottom), BACKGROUND));
            }
        }
    }
}

TEST(BitmapDraw, DrawsASpriteWithItsChildrenThroughTheMatrix) {
    Sprite sprite;
    sprite.x = 100; // the source's own transform is not applied
    sprite.graphics().beginFill(0xFF0000);
    sprite.graphics().drawRect(0, 0, 4, 4);
    sprite.graphics().endFill();
    auto child = std::make_shared<Sprite>();
    child->x = 4;
    Tilesheet sheet(makeSheetImage());
    sheet.drawTiles(child->graphics(), {0, 0, 8, 0, 4, 4, 0, 0, 1, 0.5}, false, RECT | RGB | ALPHA);
    sprite.addChild(child);

    BitmapData target(16, 16, true, 0);
    auto before = target.version();
    Matrix m(1, 0, 0, 1, 2, 3);
    target.draw(sprite, &m);
    EXPECT_GT(target.version(), before);
    EXPECT_EQ(target.getPixel32(0, 0), 0u);
    EXPECT_EQ(target.getPixel32(2, 3), 0xFFFF0000u);
    EXPECT_EQ(target.getPixel32(5, 6), 0xFFFF0000u);
    EXPECT_EQ(target.getPixel32(2, 7), 0u);
    // The child's half-transparent blue keeps its straight colour and its alpha.
    std::uint32_t blue = target.getPixel32(7, 4);
    EXPECT_NEAR(static_cast<int>(blue >> 24), 128, 2);
    EXPECT_TRUE(near(blue, 0x0000FF));
}

TEST(BitmapDraw, AnUnendedCircleFillIsDrawn) {
    // The engine draws circles this way: the fill is never ended before the sprite is drawn.
    Sprite sprite;
    sprite.graphics().beginFill(0xFFFFFF);
    sprite.graphics().drawCircle(8, 8, 8);
    BitmapData target(16, 16, true, 0);
    target.draw(sprite);
    EXPECT_EQ(target.getPixel32(8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(target.getPixel32(1, 8), 0xFFFFFFFFu);
    EXPECT_EQ(target.getPixel32(0, 0), 0u);
    EXPECT_EQ(target.getPixel32(15, 15), 0u);
}

TEST(BitmapDraw, BlendModeColourTransformAndClip) {
    Sprite sprite;
    sprite.graphics().beginFill(0x404040);
    sprite.graphics().drawRect(0, 0, 8, 8);
    BitmapData target(8, 8, false, 0xFF202020);
    ColorTransform ct(1, 2, 1, 1);
    Rectangle clip(0, 0, 4, 8);
    target.draw(sprite, nullptr, &ct, BlendMode::ADD, &clip);
    EXPECT_TRUE(near(target.getPixel32(1, 1), 0x60A060));
    EXPECT_EQ(target.getPixel32(5, 1), 0xFF202020u);
}

} // namespace
