// Filters on display objects, seen on headless frames: a blur spreads one bright pixel exactly as a box
// of the given size, repeated quality times, would; a colour matrix maps known colours to known results;
// a filtered child is filtered where its parent puts it, and before a filtered parent; and an empty list
// draws as if there had never been filters.
#include "platform/BitmapData.h"
#include "platform/BitmapFilter.h"
#include "platform/DisplayObject.h"
#include "platform/Headless.h"
#include "platform/Lib.h"

#include "support/SpriteStage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using namespace platform;

namespace {

std::string hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", v & 0xFFFFFF);
    return text;
}

// Within one step of rounding in each colour channel.
::testing::AssertionResult near(std::uint32_t actual, std::uint32_t expected) {
    for (int shift : {16, 8, 0}) {
        int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > 1)
            return ::testing::AssertionFailure() << hex(actual) << ", expected " << hex(expected);
    }
    return ::testing::AssertionSuccess();
}

std::uint32_t grey(int v) {
    return static_cast<std::uint32_t>(v) * 0x010101u;
}

class FilterTest : public test::SpriteStage {
protected:
    FilterTest() : SpriteStage(48) {}
    // One opaque pixel of colour at (x, y) of the sprite.
    void addPixel(int x, int y, std::uint32_t color) {
        auto pixel = std::make_shared<Bitmap>(std::make_shared<BitmapData>(1, 1, true, 0xFF000000u | color));
        pixel->x = x;
        pixel->y = y;
        sprite->addChild(pixel);
    }
    // A child sprite holding one opaque white pixel, the sprite placed so that it shows at (15, 10).
    std::shared_ptr<Sprite> whitePixelChild() {
        auto child = std::make_shared<Sprite>();
        child->x = 5;
        sprite->addChild(child);
        sprite->x = 10;
        sprite->y = 10;
        child->addChild(std::make_shared<Bitmap>(std::make_shared<BitmapData>(1, 1, true, 0xFFFFFFFF)));
        return child;
    }
};

struct BlurCase {
    const char* name;
    double blurX, blurY;
    int quality;
    // Grey levels expected at offsets from the bright pixel.
    std::vector<std::tuple<int, int, int>> expect;
};

void PrintTo(const BlurCase& c, std::ostream* os) {
    *os << c.name;
}

class Blur : public FilterTest, public ::testing::WithParamInterface<BlurCase> {};

TEST_P(Blur, SpreadsOneBrightPixelAsABoxOfItsSize) {
    const BlurCase& c = GetParam();
    addPixel(24, 24, 0xFFFFFF);
    sprite->filters = {std::make_shared<BlurFilter>(c.blurX, c.blurY, c.quality)};
    auto image = frame();
    for (const auto& [dx, dy, level] : c.expect) {
        EXPECT_TRUE(near(image->getPixel32(24 + dx, 24 + dy), grey(level))) << "at " << dx << "," << dy;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Headless, Blur,
    ::testing::Values(
        // 255 / 9 over a 3 × 3 square, nothing beyond.
        BlurCase{"box3", 3, 3, 1, {{0, 0, 28}, {1, 1, 28}, {-1, 0, 28}, {2, 0, 0}, {0, -2, 0}}},
        // Two passes: weights 1, 2, 3, 2, 1 on each axis, out of 81.
        BlurCase{
            "box3Twice", 3, 3, 2, {{0, 0, 28}, {1, 0, 19}, {1, 1, 13}, {-2, 0, 9}, {2, 2, 3}, {3, 0, 0}}},
        // Only across: a line of five at 255 / 5.
        BlurCase{"wide", 5, 1, 1, {{-2, 0, 51}, {2, 0, 51}, {3, 0, 0}, {0, 1, 0}}},
        // An even size covers half a pixel at each end: weights 0.5, 1, 1, 1, 0.5 out of 4 per axis.
        BlurCase{"box4", 4, 4, 1, {{0, 0, 16}, {2, 0, 8}, {2, 2, 4}, {3, 0, 0}}},
        // Out-of-range values are taken as the nearest allowed ones: quality 0 and sizes below 1 blur
        // nothing.
        BlurCase{"none", -3, 0.5, 1, {{0, 0, 255}, {1, 0, 0}}},
        BlurCase{"qualityZero", 3, 3, 0, {{0, 0, 255}, {1, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilterTest, ColourMatrixMapsKnownColours) {
    const std::uint32_t colours[] = {0xFF0000, 0x336699, 0xFFFFFF, 0x000000};
    for (int i = 0; i < 4; ++i)
        addPixel(10 + 2 * i, 10, colours[i]);
    struct Case {
        const char* name;
        std::array<double, 20> matrix;
        std::uint32_t expected[4];
    };
    const Case cases[] = {
        {"identity", ColorMatrixFilter::IDENTITY, {0xFF0000, 0x336699, 0xFFFFFF, 0x000000}},
        {"invert",
         {-1, 0, 0, 0, 255, 0, -1, 0, 0, 255, 0, 0, -1, 0, 255, 0, 0, 0, 1, 0},
         {0x00FFFF, 0xCC9966, 0x000000, 0xFFFFFF}},
        // Red and blue swapped, green halved and lifted by 16.
        {"swap",
         {0, 0, 1, 0, 0, 0, 0.5, 0, 0, 16, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0},
         {0x0010FF, 0x994333, 0xFF90FF, 0x001000}},
        // Luminance weights: 0.3·0x33 + 0.59·0x66 + 0.11·0x99 = 92.3, 0x5C; 0.3·0xFF = 76.5, 0x4D.
        {"grey",
         {0.3, 0.59, 0.11, 0, 0, 0.3, 0.59, 0.11, 0, 0, 0.3, 0.59, 0.11, 0, 0, 0, 0, 0, 1, 0},
         {0x4D4D4D, 0x5C5C5C, 0xFFFFFF, 0x000000}},
        // Half alpha over the black stage halves every channel.
        {"halfAlpha",
         {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.5, 0},
         {0x800000, 0x1A334D, 0x808080, 0x000000}},
    };
    for (const Case& c : cases) {
        sprite->filters = {std::make_shared<ColorMatrixFilter>(c.matrix)};
        auto image = frame();
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(near(image->getPixel32(10 + 2 * i, 10), c.expected[i])) << c.name << ", colour " << i;
    }
}

TEST_F(FilterTest, FiltersRunInListOrderOnAChildWhereItsParentPutsIt) {
    auto child = whitePixelChild();
    // Darkened to 0x909090 first, then spread across three pixels: 0x30 each.
    std::array<double, 20> darken = {0.5647, 0, 0,      0, 0, 0, 0.5647, 0, 0, 0,
                                     0,      0, 0.5647, 0, 0, 0, 0,      0, 1, 0};
    child->filters = {std::make_shared<ColorMatrixFilter>(darken), std::make_shared<BlurFilter>(3, 1, 1)};
    auto image = frame();
    EXPECT_TRUE(near(image->getPixel32(15, 10), 0x303030));
    EXPECT_TRUE(near(image->getPixel32(14, 10), 0x303030));
    EXPECT_TRUE(near(image->getPixel32(16, 10), 0x303030));
    EXPECT_TRUE(near(image->getPixel32(17, 10), 0x000000));
    EXPECT_TRUE(near(image->getPixel32(15, 11), 0x000000));
}

TEST_F(FilterTest, AFilteredChildOfAFilteredParentIsFilteredFirstInTheFirstFrame) {
    // The first frame makes both pictures: the child's is made while the parent's is being drawn.
    auto child = whitePixelChild();
    child->filters = {std::make_shared<BlurFilter>(3, 1, 1)}; // 0x555555 across three pixels
    std::array<double, 20> halve = {0.5, 0, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0, 1, 0};
    sprite->filters = {std::make_shared<ColorMatrixFilter>(halve)};
    auto image = frame();
    for (int x : {14, 15, 16})
        EXPECT_TRUE(near(image->getPixel32(x, 10), 0x2B2B2B)) << x;
    EXPECT_TRUE(near(image->getPixel32(17, 10), 0x000000));
}

TEST_F(FilterTest, AnEmptyListDrawsExactlyAsWithoutFilters) {
    sprite->graphics().beginFill(0xFF8040, 0.75);
    sprite->graphics().drawCircle(20, 20, 9.5);
    sprite->graphics().endFill();
    addPixel(33, 30, 0x336699);
    sprite->rotation = 10;
    auto plain = frame();
    int plainCalls = Headless::lastFrameDrawCalls();

    sprite->filters = {std::make_shared<BlurFilter>(2, 2, 1)};
    EXPECT_NE(frame()->pixels(), plain->pixels()) << "the blur shows";
    sprite->filters.clear();
    EXPECT_EQ(frame()->pixels(), plain->pixels());
    EXPECT_EQ(Headless::lastFrameDrawCalls(), plainCalls) << "no detour through a picture of its own";
}

} // namespace
