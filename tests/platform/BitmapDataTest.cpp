/*
 * Checks that BitmapData's pixel operations, smoothing, opaque-alpha handling, bounds and size
 * limits, clone and dispose, and PNG encoding and decoding give exact ARGB results, read back
 * through getPixel32. Most pixel operations run from a table: each PixelCase holds a lambda
 * applied to a fresh 4 × 4 opaque-blue target and to one shared 2 × 2 source built by makeSource.
 * After each case the test compares only the listed pixels, and it requires the version counter to
 * rise whenever any pixel changed. The other tests each build their own images, and the PNG tests
 * also write and remove files under the gtest temporary directory.
 */
#include "platform/BitmapData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

using namespace platform;

namespace {

constexpr std::uint32_t BLUE = 0xFF0000FF;
constexpr std::uint32_t RED = 0xFFFF0000;
constexpr std::uint32_t HALF_RED = 0x80FF0000;
constexpr std::uint32_t GREEN = 0xFF00FF00;
constexpr std::uint32_t CLEAR = 0x00000000;
// Half-alpha red over opaque blue: red becomes 255·128/255 = 0x80, blue becomes 255·(255−128)/255
// = 0x7F, and alpha stays 0xFF.
constexpr std::uint32_t HALF_RED_OVER_BLUE = 0xFF80007F;
constexpr std::uint32_t FILL = 0x11223344;
// Used so that NaN geometry must leave the target unchanged instead of reaching pixel indexing.
const double NaN = std::numeric_limits<double>::quiet_NaN();

/// A 2 × 2 source [red, half red; green, clear].
std::shared_ptr<BitmapData> makeSource() {
    // Transparent, so HALF_RED and CLEAR keep their alpha; the source is only read by the cases,
    // which is why one instance can serve them all.
    auto source = std::make_shared<BitmapData>(2, 2, true, CLEAR);
    source->setPixel32(0, 0, RED);
    source->setPixel32(1, 0, HALF_RED);
    source->setPixel32(0, 1, GREEN);
    return source;
}

// expected lists only the probed pixels, so any pixel it leaves out is not checked for that case.
struct PixelCase {
    const char* name;
    std::function<void(BitmapData& target, const BitmapData& source)> operation;
    std::vector<std::tuple<int, int, std::uint32_t>> expected; // x, y, pixel
};

/// Each case runs on a fresh opaque-blue 4 × 4 transparent image and the 2 × 2 source.
const std::vector<PixelCase>& pixelCases() {
    // Built once on first call; none of the lambdas capture anything, so later calls can reuse the
    // same cases.
    static const std::vector<PixelCase> cases = {
        {"fillRect inside",
         [](BitmapData& t, const BitmapData&) { t.fillRect(Rectangle(1, 1, 2, 2), FILL); },
         {{1, 1, FILL}, {2, 2, FILL}, {0, 0, BLUE}, {3, 3, BLUE}}},
        {"fillRect clipped at the left",
         [](BitmapData& t, const BitmapData&) { t.fillRect(Rectangle(-2, 0, 3, 1), FILL); },
         {{0, 0, FILL}, {1, 0, BLUE}}},
        {"fillRect clipped at the top",
         [](BitmapData& t, const BitmapData&) { t.fillRect(Rectangle(0, -5, 1, 6), FILL); },
         {{0, 0, FILL}, {0, 1, BLUE}}},
        {"fillRect clipped at the right",
         [](BitmapData& t, const BitmapData&) { t.fillRect(Rectangle(3, 0, 10, 1), FILL); },
         {{3, 0, FILL}, {2, 0, BLUE}}},
        {"fillRect clipped at the bottom",
         [](BitmapData& t, const BitmapData&) { t.fillRect(Rectangle(0, 3, 1, 10), FILL); },
         {{0, 3, FILL}, {0, 2, BLUE}}},
        {"fillRect truncates position and size",
         [](BitmapData& t, const BitmapData&) { t.fillRect(Rectangle(1.9, 0, 1.9, 1), FILL); },
         {{1, 0, FILL}, {2, 0, BLUE}, {0, 0, BLUE}}},
        {"fillRect with NaN or huge values stays in bounds",
         [](BitmapData& t, const BitmapData&) {
             // A NaN width must give an empty area, not a huge one.
             t.fillRect(Rectangle(0, 0, NaN, 4), FILL);
             // x at 1e300 lies far to the right, so this area is empty after clipping; converting
             // it to int before clipping would overflow.
             t.fillRect(Rectangle(1e300, -1e300, 1e300, 1e300), FILL);
             // The right edge is −1e300 + 1e300 = 0, so nothing is left inside the image.
             t.fillRect(Rectangle(-1e300, 0, 1e300, 1), FILL);
         },
         {{0, 0, BLUE}, {3, 3, BLUE}}},

        {"copyPixels replaces",
         [](BitmapData& t, const BitmapData& s) { t.copyPixels(s, s.rect(), Point(1, 1)); },
         {{1, 1, RED}, {2, 1, HALF_RED}, {1, 2, GREEN}, {2, 2, CLEAR}, {0, 0, BLUE}, {3, 3, BLUE}}},
        {"copyPixels merges alpha",
         [](BitmapData& t, const BitmapData& s) {
             // With alpha merging on, the source is composited over the target: CLEAR at source
             // (1,1) leaves the blue at (2,2), while the plain copy above writes CLEAR there.
             t.copyPixels(s, s.rect(), Point(1, 1), nullptr, nullptr, true);
         },
         {{1, 1, RED}, {2, 1, HALF_RED_OVER_BLUE}, {1, 2, GREEN}, {2, 2, BLUE}}},
        {"copyPixels clipped at a negative destination",
         [](BitmapData& t, const BitmapData& s) { t.copyPixels(s, s.rect(), Point(-1, -1)); },
         {{0, 0, CLEAR}, {1, 0, BLUE}, {0, 1, BLUE}}},
        {"copyPixels clipped to the source image",
         [](BitmapData& t, const BitmapData& s) { t.copyPixels(s, Rectangle(-1, -1, 2, 2), Point(0, 0)); },
         {{1, 1, RED}, {0, 0, BLUE}, {2, 1, BLUE}, {1, 2, BLUE}}},
        {"copyPixels clipped at the bottom-right corner",
         [](BitmapData& t, const BitmapData& s) { t.copyPixels(s, s.rect(), Point(3, 3)); },
         {{3, 3, RED}, {2, 3, BLUE}, {3, 2, BLUE}}},
        {"copyPixels truncates a fractional point toward zero",
         [](BitmapData& t, const BitmapData& s) { t.copyPixels(s, s.rect(), Point(-0.5, 1.7)); },
         {{0, 1, RED}, {1, 1, HALF_RED}, {0, 2, GREEN}, {0, 0, BLUE}}},
        {"copyPixels multiplies by an alpha bitmap",
         [](BitmapData& t, const BitmapData& s) {
             // The mask's alpha is 0x80 everywhere: RED's alpha becomes 255·128/255 = 0x80, and
             // HALF_RED's becomes 128·128/255 ≈ 0x40, with the colour bytes unchanged.
             BitmapData mask(2, 2, true, 0x80000000);
             // The mask is uniform, so this point decides only which mask pixels are read, not
             // their value.
             Point at(0, 0);
             // The two null-free pointers turn on the alpha-bitmap path.
             t.copyPixels(s, s.rect(), Point(1, 1), &mask, &at);
         },
         {{1, 1, 0x80FF0000}, {2, 1, 0x40FF0000}}},
        {"copyPixels within one image reads the old pixels",
         [](BitmapData& t, const BitmapData&) {
             // After this, row 0 is RED, BLUE, BLUE, BLUE.
             t.setPixel32(0, 0, RED);
             // The source overlaps the destination, shifted right by one: (1,0) takes the old RED,
             // while (2,0) and (3,0) take the old blues. A forward in-place copy would smear RED
             // across the whole row.
             t.copyPixels(t, Rectangle(0, 0, 3, 1), Point(1, 0));
         },
         {{0, 0, RED}, {1, 0, RED}, {2, 0, BLUE}, {3, 0, BLUE}}},

        {"colorTransform clamps every channel",
         [](BitmapData& t, const BitmapData&) {
             // Blue 0xFF0000FF: red 0·2 + 300 clamps to 255, blue 255 − 300 clamps to 0, and alpha
             // 255·0.5 = 127.5 truncates to 0x7F, giving 0x7FFF0000.
             t.colorTransform(Rectangle(0, 0, 1, 1), ColorTransform(2, 1, 1, 0.5, 300, 0, -300, 0));
         },
         {{0, 0, 0x7FFF0000}, {1, 0, BLUE}}},
        {"colorTransform clipped to the image",
         [](BitmapData& t, const BitmapData&) {
             // Clipping leaves only pixel (0,0), and the zero blue multiplier turns it black.
             t.colorTransform(Rectangle(-1, -1, 2, 2), ColorTransform(1, 1, 0, 1));
         },
         {{0, 0, 0xFF000000}, {1, 0, BLUE}, {0, 1, BLUE}}},

        {"draw without a matrix composites over",
         [](BitmapData& t, const BitmapData& s) { t.draw(s); },
         {{0, 0, RED}, {1, 0, HALF_RED_OVER_BLUE}, {0, 1, GREEN}, {1, 1, BLUE}, {2, 0, BLUE}}},
        {"draw translated",
         [](BitmapData& t, const BitmapData& s) {
             // A pure translation by (2,1): source (0,0) lands on (2,1), (0,1) on (2,2), and the
             // CLEAR (1,1) leaves (3,2) blue.
             Matrix m(1, 0, 0, 1, 2, 1);
             t.draw(s, &m);
         },
         {{2, 1, RED}, {2, 2, GREEN}, {3, 2, BLUE}, {1, 1, BLUE}}},
        {"draw scaled",
         [](BitmapData& t, const BitmapData& s) {
             // Each source pixel becomes a 2 × 2 block, so HALF_RED covers columns 2–3 of rows
             // 0–1.
             Matrix m(2, 0, 0, 2, 0, 0);
             t.draw(s, &m);
         },
         {{0, 0, RED}, {1, 1, RED}, {0, 2, GREEN}, {1, 3, GREEN}, {2, 0, HALF_RED_OVER_BLUE}, {3, 3, BLUE}}},
        {"draw turned a quarter clockwise",
         [](BitmapData& t, const BitmapData& s) {
             // x' = −y + 2 and y' = x. The centre (0.5,0.5) of RED goes to (1.5,0.5), that is
             // pixel (1,0); GREEN's centre (0.5,1.5) goes to (0.5,0.5), that is (0,0); and the
             // CLEAR pixel lands on (0,1).
             Matrix m(0, 1, -1, 0, 2, 0);
             t.draw(s, &m);
         },
         {{1, 0, RED}, {1, 1, HALF_RED_OVER_BLUE}, {0, 0, GREEN}, {0, 1, BLUE}, {2, 0, BLUE}}},
        {"draw inside a clip rectangle",
         [](BitmapData& t, const BitmapData& s) {
             // Only column 1, rows 0–1, may change; it receives HALF_RED and CLEAR.
             Rectangle clip(1, 0, 1, 2);
             t.draw(s, nullptr, nullptr, BlendMode::NORMAL, &clip);
         },
         {{0, 0, BLUE}, {1, 0, HALF_RED_OVER_BLUE}, {0, 1, BLUE}}},
        {"draw through a colour transform",
         [](BitmapData& t, const BitmapData& s) {
             // Red 255·0.5 = 127.5 truncates to 0x7F; GREEN has no red, so it is unchanged.
             ColorTransform half(0.5, 1, 1, 1);
             t.draw(s, nullptr, &half);
         },
         {{0, 0, 0xFF7F0000}, {0, 1, GREEN}}},
        {"draw with ADD",
         [](BitmapData& t, const BitmapData& s) { t.draw(s, nullptr, nullptr, BlendMode::ADD); },
         {{0, 0, 0xFFFF00FF}, {1, 0, 0xFF8000FF}, {0, 1, 0xFF00FFFF}, {1, 1, BLUE}}},
        {"draw with MULTIPLY",
         [](BitmapData& t, const BitmapData& s) {
             // Grey makes the blend arithmetic visible, since each channel of the target is 0x80.
             t.fillRect(t.rect(), 0xFF808080);
             // 0x80·0xFF/255 = 0x80 and 0x80·0/255 = 0, so red gives 0xFF800000; the CLEAR source
             // pixel leaves the grey alone.
             t.draw(s, nullptr, nullptr, BlendMode::MULTIPLY);
         },
         {{0, 0, 0xFF800000}, {0, 1, 0xFF008000}, {1, 1, 0xFF808080}}},
        {"draw with SCREEN",
         [](BitmapData& t, const BitmapData& s) {
             // Same grey base as the MULTIPLY case.
             t.fillRect(t.rect(), 0xFF808080);
             // Screen gives 255 − (255−a)(255−b)/255: red's 0xFF channel gives 255 and its zero
             // channels give 255 − 127 = 0x80.
             t.draw(s, nullptr, nullptr, BlendMode::SCREEN);
         },
         {{0, 0, 0xFFFF8080}, {0, 1, 0xFF80FF80}, {1, 1, 0xFF808080}}},
        {"draw with an unsupported mode draws as NORMAL",
         [](BitmapData& t, const BitmapData& s) { t.draw(s, nullptr, nullptr, BlendMode::DIFFERENCE); },
         {{0, 0, RED}, {1, 0, HALF_RED_OVER_BLUE}}},
        {"draw through a singular or NaN matrix draws nothing",
         [](BitmapData& t, const BitmapData& s) {
             // The determinant is zero, so the matrix has no inverse to map target pixels back to
             // the source.
             Matrix flat(0, 0, 0, 0, 1, 1);
             t.draw(s, &flat);
             // A NaN translation must likewise draw nothing rather than index with NaN.
             Matrix nan(1, 0, 0, 1, NaN, 0);
             t.draw(s, &nan);
         },
         {{0, 0, BLUE}, {1, 1, BLUE}}},
    };
    return cases;
}

} // namespace

// Each case gets a new target, so no case sees another's writes.
TEST(BitmapData, PixelOperationsTable) {
    auto source = makeSource();
    for (const PixelCase& c : pixelCases()) {
        BitmapData target(4, 4, true, BLUE);
        // Taken before the operation, so that any change can be detected afterwards.
        std::uint64_t before = target.version();
        c.operation(target, *source);
        for (const auto& [x, y, pixel] : c.expected) {
            EXPECT_EQ(target.getPixel32(x, y), pixel) << c.name << " at " << x << "," << y;
        }
        // Renderers rely on the version to refresh their textures.
        bool changed = target.pixels() != BitmapData(4, 4, true, BLUE).pixels();
        // The whole pixel vector is compared with an untouched blue image, so cases that draw
        // nothing, such as the NaN and singular-matrix ones, are not required to bump the version.
        if (changed) {
            EXPECT_GT(target.version(), before) << c.name;
        }
    }
}

// A 2-pixel black-to-white ramp is stretched 4× to 8 pixels, both with smoothing and without.
TEST(BitmapData, SmoothingInterpolatesAndNearestDoesNot) {
    BitmapData ramp(2, 1, true, 0xFF000000);
    ramp.setPixel32(1, 0, 0xFFFFFFFF);
    Matrix stretch(4, 0, 0, 1, 0, 0);
    BitmapData smooth(8, 1, true, 0);
    smooth.draw(ramp, &stretch, nullptr, BlendMode::NORMAL, nullptr, true);
    BitmapData nearest(8, 1, true, 0);
    nearest.draw(ramp, &stretch);
    // Pixel 0's centre, 0.5, maps to source x = 0.125, before the first pixel centre, so it takes
    // the edge colour and stays black.
    EXPECT_EQ(smooth.getPixel32(0, 0), 0xFF000000u);
    EXPECT_EQ(smooth.getPixel32(7, 0), 0xFFFFFFFFu);
    // Pixel 3's centre, 3.5, maps to 0.875, which lies 0.375 of the way between the source centres
    // 0.5 and 1.5; 255·0.375 ≈ 96.
    EXPECT_NEAR(static_cast<int>(smooth.getPixel(3, 0) & 0xFF), 96, 1);
    // Pixel 4's centre, 4.5, maps to 1.125, a weight of 0.625; 255·0.625 ≈ 159.
    EXPECT_NEAR(static_cast<int>(smooth.getPixel(4, 0) & 0xFF), 159, 1);
    // Without smoothing, 0.875 falls in source pixel 0 and 1.125 in pixel 1, so there is no blend.
    EXPECT_EQ(nearest.getPixel32(3, 0), 0xFF000000u);
    EXPECT_EQ(nearest.getPixel32(4, 0), 0xFFFFFFFFu);

    // A transparent neighbour fades the alpha but does not darken the colour.
    BitmapData edge(2, 1, true, 0);
    edge.setPixel32(0, 0, 0xFFFF0000);
    BitmapData out(8, 1, true, 0);
    // Opaque red next to a fully transparent pixel, stretched the same way.
    out.draw(edge, &stretch, nullptr, BlendMode::NORMAL, nullptr, true);
    std::uint32_t mid = out.getPixel32(4, 0);
    EXPECT_GT(mid >> 24, 0u);
    EXPECT_LT(mid >> 24, 255u);
    // Only alpha falls across the edge; the colour bytes stay pure red, so the transparent
    // neighbour's zero RGB is not mixed into the colour.
    EXPECT_EQ(mid & 0xFFFFFF, 0xFF0000u);
}

TEST(BitmapData, OpaqueImagesKeepFullAlpha) {
    // With transparency off, every write path must force alpha to 0xFF: the fill colour,
    // setPixel32, fillRect, copyPixels from a transparent image, and colorTransform.
    BitmapData opaque(3, 3, false, 0x00123456);
    EXPECT_EQ(opaque.getPixel32(0, 0), 0xFF123456u);
    opaque.setPixel32(1, 1, 0x00ABCDEF);
    EXPECT_EQ(opaque.getPixel32(1, 1), 0xFFABCDEFu);
    // The 0x10 alpha is replaced by 0xFF, so the result is opaque black.
    opaque.fillRect(Rectangle(0, 0, 1, 3), 0x10000000);
    EXPECT_EQ(opaque.getPixel32(0, 2), 0xFF000000u);
    BitmapData clear(3, 3, true, 0x00FFFFFF);
    opaque.copyPixels(clear, clear.rect(), Point(0, 0));
    EXPECT_EQ(opaque.getPixel32(2, 2), 0xFFFFFFFFu);
    // An alpha multiplier of 0 still leaves alpha at 0xFF.
    opaque.colorTransform(opaque.rect(), ColorTransform(1, 1, 1, 0));
    EXPECT_EQ(opaque.getPixel32(2, 2) >> 24, 0xFFu);
    // setPixel takes RGB only, and getPixel returns it without the alpha byte.
    opaque.setPixel(0, 0, 0x00FF00);
    EXPECT_EQ(opaque.getPixel32(0, 0), 0xFF00FF00u);
    EXPECT_EQ(opaque.getPixel(0, 0), 0x00FF00u);
}

TEST(BitmapData, FillRectGivesEveryPixelOfItsAreaTheColourAndNoOther) {
    // Colours whose four bytes are all alike, and colours that differ from those in one byte, over
    // areas of odd widths at odd places of a 13 × 7 picture whose pixels are made.
    struct Fill {
        const char* name;
        bool transparent;
        std::uint32_t color;
        std::uint32_t stored; // what the picture holds
    };
    // stored differs from color only for the opaque pictures, where alpha becomes 0xFF.
    const Fill fills[] = {
        {"clear", true, 0x00000000, 0x00000000},
        {"white", true, 0xFFFFFFFF, 0xFFFFFFFF},
        {"grey at half alpha", true, 0x7F7F7F7F, 0x7F7F7F7F},
        {"grey with its blue off", true, 0x7F7F7F7E, 0x7F7F7F7E},
        {"grey with its green off", true, 0x7F7F7E7F, 0x7F7F7E7F},
        {"opaque blue, its first and last bytes alike", true, 0xFF0000FF, 0xFF0000FF},
        {"its two halves alike", true, 0x7E7F7E7F, 0x7E7F7E7F},
        {"black", true, 0xFF000000, 0xFF000000},
        {"blue, clear", true, 0x000000FF, 0x000000FF},
        {"every byte its own", true, 0x11223344, 0x11223344},
        {"clear into an opaque picture", false, 0x00000000, 0xFF000000},
        {"clear white into an opaque picture", false, 0x00FFFFFF, 0xFFFFFFFF},
    };
    struct Area {
        int x, y, width, height;
    };
    // Areas covering the whole picture, an interior block, one pixel, the last column, part of the
    // bottom row, and the lower-left corner.
    const Area areas[] = {{0, 0, 13, 7}, {3, 2, 5, 3}, {1, 1, 1, 1},
                          {12, 0, 1, 7}, {4, 6, 9, 1}, {0, 3, 7, 4}};
    // Opaque, so both transparent and opaque pictures store it unchanged, and one comparison value
    // fits both.
    constexpr std::uint32_t BELOW = 0xFFC3E1A5; // opaque, as an opaque picture keeps it
    for (const Fill& fill : fills) {
        for (const Area& area : areas) {
            BitmapData picture(13, 7, fill.transparent, BELOW);
            picture.setPixel32(0, 0, BELOW); // the pixels made, so that each is filled
            picture.fillRect(Rectangle(area.x, area.y, area.width, area.height), fill.color);
            for (int y = 0; y < 7; ++y) {
                for (int x = 0; x < 13; ++x) {
                    // Half-open bounds: x ranges from area.x up to, but not including, area.x +
                    // width.
                    const bool inside =
                        x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
                    // ASSERT stops at the first wrong pixel, so one bad fill does not flood the
                    // output.
                    ASSERT_EQ(picture.getPixel32(x, y), inside ? fill.stored : BELOW)
                        << fill.name << ", area at " << area.x << "," << area.y << " of " << area.width << "x"
                        << area.height << ", pixel " << x << "," << y;
                }
            }
        }
    }
}

TEST(BitmapData, PixelsOutsideAreIgnoredAndSizesChecked) {
    BitmapData image(2, 2, true, RED);
    // Writes outside the image are ignored, and the reads below return 0.
    image.setPixel32(-1, 0, GREEN);
    image.setPixel32(2, 0, GREEN);
    image.setPixel32(0, 2, GREEN);
    EXPECT_EQ(image.getPixel32(-1, 0), 0u);
    EXPECT_EQ(image.getPixel32(0, 2), 0u);
    EXPECT_EQ(image.getPixel32(1, 1), RED);

    // A zero or negative side throws, as does any side above 16384.
    const std::pair<int, int> bad[] = {{0, 5}, {5, 0}, {-1, 5}, {16385, 1}, {1, 16385}};
    for (auto [w, h] : bad)
        EXPECT_THROW(BitmapData(w, h), std::invalid_argument) << w << "x" << h;
    // 16384 itself is allowed, so the limit is inclusive.
    EXPECT_NO_THROW(BitmapData(16384, 1));
}

TEST(BitmapData, CloneIsDeepAndDisposeMakesEveryOperationHarmless) {
    auto source = makeSource();
    // The clone has its own pixels, so writing to it leaves the source RED.
    auto copy = source->clone();
    copy->setPixel32(0, 0, BLUE);
    EXPECT_EQ(source->getPixel32(0, 0), RED);
    EXPECT_EQ(copy->getPixel32(1, 0), HALF_RED);

    std::uint64_t before = copy->version();
    // Dispose bumps the version, so renderers drop their texture, and it leaves a 0 × 0 image with
    // no pixels.
    copy->dispose();
    EXPECT_TRUE(copy->disposed());
    EXPECT_GT(copy->version(), before);
    EXPECT_EQ(copy->width(), 0);
    EXPECT_EQ(copy->height(), 0);
    EXPECT_TRUE(copy->pixels().empty());
    // Every operation on a disposed image must do nothing and must not throw.
    copy->setPixel32(0, 0, RED);
    copy->fillRect(Rectangle(0, 0, 5, 5), RED);
    copy->copyPixels(*source, source->rect(), Point());
    copy->colorTransform(Rectangle(0, 0, 5, 5), ColorTransform(2, 2, 2, 2));
    copy->draw(*source);
    EXPECT_EQ(copy->getPixel32(0, 0), 0u);
    // Cloning a disposed image gives another disposed image.
    EXPECT_TRUE(copy->clone()->disposed());

    BitmapData target(2, 2, true, BLUE);
    // A disposed image used as the source leaves the target blue.
    target.copyPixels(*copy, Rectangle(0, 0, 2, 2), Point());
    target.draw(*copy);
    EXPECT_EQ(target.getPixel32(0, 0), BLUE);
    // Unlike the pixel operations, encoding a disposed image throws.
    EXPECT_THROW(copy->encodePNG(), std::runtime_error);
}

TEST(BitmapDataPng, RoundTripKeepsEveryChannel) {
    BitmapData image(3, 2, true, 0);
    // Alphas such as 0x01 and 0x7F must come back with exact colour bytes, so neither encoding nor
    // decoding may lose colour to alpha.
    const std::uint32_t colours[] = {0xFF102030, 0x80FF8000, 0x01020304, 0xFFFFFFFF, 0x7F00FF7F, 0xC0123456};
    // i % 3 and i / 3 walk the 3 × 2 image row by row.
    for (int i = 0; i < 6; ++i)
        image.setPixel32(i % 3, i / 3, colours[i]);
    auto decoded = BitmapData::fromPNG(image.encodePNG());
    ASSERT_EQ(decoded->width(), 3);
    ASSERT_EQ(decoded->height(), 2);
    EXPECT_TRUE(decoded->transparent());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(decoded->getPixel32(i % 3, i / 3), colours[i]) << i;

    // TempDir ends with a path separator, so the name is appended directly.
    std::string path = ::testing::TempDir() + "bitmapdata_roundtrip.png";
    ASSERT_TRUE(image.savePNG(path));
    auto loaded = BitmapData::loadPNG(path);
    // Loading from a file must give the same pixels as decoding the same bytes in memory.
    EXPECT_EQ(loaded->pixels(), decoded->pixels());
    std::remove(path.c_str());
}

TEST(BitmapDataPng, OtherColourTypesBecomeArgb) {
    // 2 × 1 grey + alpha: (0x40, opaque), (0xC0, alpha 0x80).
    const std::vector<std::uint8_t> greyAlpha = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x04, 0x00, 0x00,
        0x00, 0x5E, 0x2B, 0xB7, 0x01, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9C, 0x63, 0x70, 0xF8, 0x7F, 0xA0, 0x01, 0x00, 0x06, 0x02, 0x02, 0x80, 0xD9, 0x62,
        0xD3, 0x4A, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    auto grey = BitmapData::fromPNG(greyAlpha);
    // The grey value fills red, green and blue, and alpha is opaque.
    EXPECT_EQ(grey->getPixel32(0, 0), 0xFF404040u);
    // The second pixel keeps its own alpha.
    EXPECT_EQ(grey->getPixel32(1, 0), 0x80C0C0C0u);

    // 2 × 1 palette with transparency: red (opaque), green (alpha 0x20).
    const std::vector<std::uint8_t> palette = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x03, 0x00, 0x00, 0x00, 0xC3, 0xFC, 0x8F, 0xB8, 0x00,
        0x00, 0x00, 0x06, 0x50, 0x4C, 0x54, 0x45, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xD2, 0x87, 0xEF, 0x71,
        0x00, 0x00, 0x00, 0x02, 0x74, 0x52, 0x4E, 0x53, 0xFF, 0x20, 0xDE, 0xD9, 0x10, 0x82, 0x00, 0x00, 0x00,
        0x0B, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x60, 0x04, 0x00, 0x00, 0x04, 0x00, 0x02, 0xBF,
        0x7A, 0x3F, 0x4A, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    auto indexed = BitmapData::fromPNG(palette);
    // Palette entries become their RGB with the alpha from the transparency chunk.
    EXPECT_EQ(indexed->getPixel32(0, 0), 0xFFFF0000u);
    EXPECT_EQ(indexed->getPixel32(1, 0), 0x2000FF00u);
}

TEST(BitmapDataPng, CorruptInputIsReportedNotCrashed) {
    BitmapData image(8, 8, true, 0x80402010);
    std::vector<std::uint8_t> valid = image.encodePNG();

    // Cut at half the length, so the image data ends early.
    std::vector<std::uint8_t> truncated(valid.begin(), valid.begin() + static_cast<long>(valid.size() / 2));
    std::vector<std::uint8_t> badCrc = valid;
    badCrc[valid.size() - 20] ^= 0xFF; // inside the image data, before the end chunk
    std::vector<std::uint8_t> badHeader = valid;
    badHeader[16] = 0xFF; // a width beyond any limit
    // Each input must throw runtime_error with "PNG" in its message, never crash and never decode.
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"empty", {}},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
        {"truncated", truncated},
        {"damaged data", badCrc},
        {"damaged header", badHeader},
    };
    for (const auto& [name, bytes] : cases) {
        try {
            BitmapData::fromPNG(bytes);
            // Reached only if fromPNG returned without throwing.
            ADD_FAILURE() << name << " decoded without an error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("PNG"), std::string::npos) << name << ": " << e.what();
        }
    }

    try {
        // A file that cannot be opened must throw, and the message must name the path.
        BitmapData::loadPNG("/nonexistent/missing.png");
        ADD_FAILURE() << "a missing file loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/missing.png"), std::string::npos) << e.what();
    }

    std::string path = ::testing::TempDir() + "bitmapdata_corrupt.png";
    // The truncated bytes are written out so that loadPNG opens the file and fails only while
    // decoding; the error must still name the path.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(truncated.data(), 1, truncated.size(), file);
    std::fclose(file);
    try {
        BitmapData::loadPNG(path);
        ADD_FAILURE() << "a truncated file loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    std::remove(path.c_str());

    ::testing::internal::CaptureStdout();
    // Saving fails by returning false and printing the path to stdout, not by throwing.
    EXPECT_FALSE(image.savePNG("/nonexistent/dir/out.png"));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("/nonexistent/dir/out.png"), std::string::npos);
}
