// What drawing costs and keeps: the frame's triangles, draw calls and covered area; tiles that show
// nothing cost nothing; opaque bounds; pixels of decoded pictures let go once uploaded and read back
// exactly; pixels made only when needed (one-colour pictures, pictures of PNG bytes) and uploaded
// without being kept; textures made at the size they are drawn, shrunk by area; opaque rectangles of one
// colour filled.
#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Graphics.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/Stage.h"
#include "platform/TestSeams.h"
#include "platform/TextureGuard.h"
#include "platform/TextureScale.h"

#include "support/SpriteStage.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr std::uint32_t WHITE = 0xFFFFFFFF;
constexpr std::uint32_t BLACK = 0xFF000000;

class DrawCost : public test::SpriteStage {
protected:
    /// One tile of the whole of sheet at (x, y), scaled, with the given alpha.
    void tile(const Tilesheet& sheet, double x, double y, double scale, double alpha = 1) {
        const auto& image = *sheet.image();
        std::vector<double> record{x, y, 0,     0,    double(image.width()), double(image.height()), scale,
                                   0, 0, scale, alpha};
        sheet.drawTiles(sprite->graphics(), record, true,
                        Tilesheet::TILE_RECT | Tilesheet::TILE_TRANS_2x2 | Tilesheet::TILE_ALPHA);
    }
    // The sink a test sets notes into that test's locals, which are gone before the one reset runs.
    void TearDown() override {
        setTraceSink(nullptr);
        test::SpriteStage::TearDown();
    }
};

/// A width × height picture of one-pixel black and white columns, decoded from PNG as assets are.
std::shared_ptr<BitmapData> decodedStripes(int width, int height) {
    BitmapData picture(width, height, true, 0);
    for (int x = 0; x < width; x += 2)
        picture.fillRect(Rectangle(x, 0, 1, height), WHITE);
    for (int x = 1; x < width; x += 2)
        picture.fillRect(Rectangle(x, 0, 1, height), BLACK);
    return BitmapData::fromPNG(picture.encodePNG());
}

TEST_F(DrawCost, TheFrameCountsTrianglesDrawCallsAndTheAreaCoveredWithinTheWindow) {
    Tilesheet sheet(std::make_shared<BitmapData>(10, 10, true, WHITE));
    tile(sheet, 10, 10, 2);  // 20 × 20 inside: 400
    tile(sheet, 90, 90, 2);  // a quarter inside: 100
    tile(sheet, 200, 10, 1); // wholly outside: 0
    sprite->graphics().beginFill(0xFF0000);
    sprite->graphics().drawRect(50, 10, 10, 10); // untextured: 100
    sprite->graphics().endFill();
    frame();
    FrameStats stats = Headless::lastFrameStats();
    EXPECT_EQ(stats.drawCalls, 2);
    EXPECT_EQ(stats.triangles, 8);
    EXPECT_NEAR(stats.coveredArea, 600, 1e-6);

    // Not asked for, the area costs nothing and reads 0; the counts stay.
    Headless::setCoverageCounted(false);
    sprite->graphics().beginFill(0xFF0000); // a change, so that the frame is drawn again
    sprite->graphics().drawRect(0, 0, 1, 1);
    sprite->graphics().endFill();
    frame();
    stats = Headless::lastFrameStats();
    EXPECT_EQ(stats.drawCalls, 2);
    EXPECT_EQ(stats.triangles, 10);
    EXPECT_EQ(stats.coveredArea, 0);
}

// The board's bands are opaque white pictures the stage tints, stretched and smoothed. SDL's software
// renderer would draw each from the white texture, stretched and blended pixel by pixel over what it
// covers; each is filled in its tint instead, without a texture: with every texture destroyed behind the
// renderer's back (the test builds' guard, TextureGuard.h), the band still shows, exactly, and no
// texture reaches SDL.
TEST(DrawCostOfFills, AnOpaqueUprightTintedWhitePictureIsFilledWithoutATexture) {
    std::vector<std::string> faults;
    auto previous = textureGuard::onFault([&faults](const std::string& what) { faults.push_back(what); });
    const std::size_t mark = textureGuard::made();
    std::shared_ptr<Sprite> sprite;
    Headless::start(
        32, 32,
        [&] {
            sprite = std::make_shared<Sprite>();
            Lib::current()->addChild(sprite);
            // 10 × 5 white, twice its size and tinted: over (4, 6) to (24, 16).
            Tilesheet sheet(std::make_shared<BitmapData>(10, 5, true, WHITE));
            sheet.drawTiles(sprite->graphics(), {4, 6, 0, 0, 10, 5, 2, 0, 0, 2, 0.75, 0.5, 0.25}, true,
                            Tilesheet::TILE_RECT | Tilesheet::TILE_TRANS_2x2 | Tilesheet::TILE_RGB);
        },
        60, 0x000000);
    constexpr std::uint32_t TINT = 0xBF8040; // 0.75, 0.5 and 0.25 of 255, rounded
    auto expectBand = [&](int top) {
        auto image = Headless::capture();
        EXPECT_EQ(image->getPixel(4, top), TINT);
        EXPECT_EQ(image->getPixel(23, top + 9), TINT);
        EXPECT_EQ(image->getPixel(13, top + 4), TINT);
        EXPECT_EQ(image->getPixel(24, top), 0u);
        EXPECT_EQ(image->getPixel(4, top + 10), 0u);
        EXPECT_EQ(image->getPixel(3, top), 0u);
    };
    Headless::step();
    expectBand(6);

    EXPECT_GT(textureGuard::destroyMadeSince(mark), 0u) << "the white texture, made for such pictures";
    sprite->y = 1; // a frame that must be drawn again
    Headless::step();
    expectBand(7);
    EXPECT_EQ(faults, std::vector<std::string>{});

    Headless::shutdown();
    textureGuard::onFault(previous);
}

TEST_F(DrawCost, TilesWithAlphaZeroCostNoVertices) {
    Tilesheet sheet(std::make_shared<BitmapData>(10, 10, true, WHITE));
    tile(sheet, 10, 10, 1, 0);
    tile(sheet, 30, 10, 1, -0.5);
    EXPECT_TRUE(sprite->graphics().batches().empty() || sprite->graphics().batches()[0].vertices.empty());
    tile(sheet, 50, 10, 1, 0.5);
    ASSERT_EQ(sprite->graphics().batches().size(), 1u);
    EXPECT_EQ(sprite->graphics().batches()[0].vertices.size(), 6u);
}

TEST(OpaqueBounds, TheSmallestRectangleHoldingEveryPixelThatShows) {
    BitmapData image(10, 8, true, 0);
    image.setPixel32(3, 2, 0x01000000); // the faintest alpha shows
    image.setPixel32(6, 5, WHITE);
    struct Case {
        Rectangle area;
        Rectangle expected;
    };
    const Case cases[] = {
        {Rectangle(0, 0, 10, 8), Rectangle(3, 2, 4, 4)},
        {Rectangle(4, 0, 6, 8), Rectangle(6, 5, 1, 1)},     // the part within the area only
        {Rectangle(-5, -5, 30, 30), Rectangle(3, 2, 4, 4)}, // clipped to the image
        {Rectangle(0, 0, 3, 8), Rectangle()},               // nothing shows: empty
        {Rectangle(7, 0, 0, 8), Rectangle()},
    };
    for (const Case& c : cases) {
        Rectangle r = image.opaqueBounds(c.area);
        EXPECT_EQ(r.toString(), c.expected.toString()) << c.area.toString();
    }
}

TEST(ReleasedPixels, ADecodedPictureLetsItsPixelsGoAndReadsThemBackExactly) {
    auto picture = decodedStripes(6, 4);
    const std::vector<std::uint32_t> before = picture->pixels();
    ASSERT_TRUE(picture->releasePixels());
    EXPECT_TRUE(picture->pixelsReleased());
    EXPECT_EQ(picture->getPixel32(1, 3), BLACK);
    EXPECT_FALSE(picture->pixelsReleased());
    EXPECT_EQ(picture->pixels(), before);

    // Changed, the pixels are no longer those of the file and stay.
    picture->setPixel32(0, 0, BLACK);
    EXPECT_FALSE(picture->releasePixels());
    EXPECT_EQ(picture->getPixel32(0, 0), BLACK);

    // A picture made in code has nothing to read its pixels back from.
    BitmapData made(4, 4, true, WHITE);
    EXPECT_FALSE(made.releasePixels());
    EXPECT_EQ(made.getPixel32(3, 3), WHITE);
}

TEST(ReleasedPixels, EveryReaderAndWriterSeesThePixelsOfTheFile) {
    auto source = decodedStripes(4, 4);
    auto target = std::make_shared<BitmapData>(4, 4, true, 0);
    ASSERT_TRUE(source->releasePixels());
    target->copyPixels(*source, source->rect(), Point());
    EXPECT_EQ(target->getPixel32(2, 1), WHITE);
    ASSERT_TRUE(source->releasePixels());
    EXPECT_EQ(source->clone()->getPixel32(3, 0), BLACK);
    ASSERT_TRUE(source->releasePixels());
    EXPECT_EQ(BitmapData::fromPNG(source->encodePNG())->getPixel32(3, 0), BLACK);
    ASSERT_TRUE(source->releasePixels());
    source->fillRect(Rectangle(0, 0, 1, 1), BLACK); // the rest is kept
    EXPECT_EQ(source->getPixel32(0, 0), BLACK);
    EXPECT_EQ(source->getPixel32(2, 3), WHITE);
}

TEST(PixelsOnDemand, AFilledPictureMakesItsPixelsAtTheFirstReadOrWrite) {
    BitmapData filled(300, 200, true, 0x80FF8040);
    EXPECT_TRUE(filled.pixelsReleased()) << "nothing is held before anyone looks";
    std::uint32_t color = 0;
    ASSERT_TRUE(filled.uniformColor(&color));
    EXPECT_EQ(color, 0x80FF8040u);
    EXPECT_FALSE(filled.releasePixels()) << "a picture made in code has no file to read them back from";

    // A clone is as lazy as its original; a one-off read neither holds nor changes anything.
    auto copy = filled.clone();
    EXPECT_TRUE(copy->pixelsReleased());
    std::uint32_t seen = 0;
    filled.withPixels([&](const std::uint32_t* pixels) { seen = pixels[300 * 200 - 1]; });
    EXPECT_EQ(seen, 0x80FF8040u);
    EXPECT_TRUE(filled.pixelsReleased());

    // Read, the pixels stay; written, the picture is no longer one colour.
    EXPECT_EQ(copy->getPixel32(299, 199), 0x80FF8040u);
    EXPECT_FALSE(copy->pixelsReleased());
    EXPECT_TRUE(copy->uniformColor());
    copy->setPixel32(0, 0, BLACK);
    EXPECT_FALSE(copy->uniformColor());
    EXPECT_EQ(copy->getPixel32(1, 0), 0x80FF8040u);

    // Opaque pictures fill with full alpha, held or not.
    BitmapData opaque(2, 2, false, 0x00123456);
    ASSERT_TRUE(opaque.uniformColor(&color));
    EXPECT_EQ(color, 0xFF123456u);
    EXPECT_EQ(opaque.getPixel32(1, 1), 0xFF123456u);
}

TEST(PixelsOnDemand, AFillOrAOneColourCopyOverAWholePictureNotMadeYetMakesNoPixels) {
    // A picture cleared for a text that is drawn into it next makes its pixels once, not three times.
    BitmapData filled(300, 200, true, 0x80FF8040);
    const std::uint64_t version = filled.version();
    filled.fillRect(filled.rect(), 0x11223344);
    EXPECT_TRUE(filled.pixelsReleased());
    std::uint32_t color = 0;
    ASSERT_TRUE(filled.uniformColor(&color));
    EXPECT_EQ(color, 0x11223344u);
    EXPECT_GT(filled.version(), version) << "a renderer's texture of it is stale";
    EXPECT_EQ(filled.getPixel32(299, 199), 0x11223344u);

    BitmapData opaque(4, 4, false, 0);
    opaque.fillRect(Rectangle(-1, -1, 9, 9), 0x00123456); // larger than the picture: all of it
    EXPECT_TRUE(opaque.pixelsReleased());
    EXPECT_EQ(opaque.getPixel32(3, 3), 0xFF123456u);

    // A fill of only some of it, or of a picture whose pixels are made, goes pixel by pixel.
    BitmapData part(4, 4, true, 0);
    part.fillRect(Rectangle(0, 0, 4, 3), WHITE);
    EXPECT_FALSE(part.pixelsReleased());
    EXPECT_FALSE(part.uniformColor());
    EXPECT_EQ(part.getPixel32(0, 3), 0u);
    part.fillRect(part.rect(), BLACK);
    EXPECT_FALSE(part.pixelsReleased());
    EXPECT_EQ(part.getPixel32(0, 3), BLACK);

    // A plain copy of one colour is a fill of the copied area; merged or masked, it is not.
    BitmapData green(10, 10, true, 0xFF00FF00);
    BitmapData all(10, 10, true, 0);
    all.copyPixels(green, green.rect(), Point());
    EXPECT_TRUE(all.pixelsReleased());
    EXPECT_EQ(all.getPixel32(9, 9), 0xFF00FF00u);
    BitmapData moved(20, 10, true, 0);
    moved.copyPixels(green, green.rect(), Point(15, 0));
    EXPECT_EQ(moved.getPixel32(14, 0), 0u);
    EXPECT_EQ(moved.getPixel32(15, 9), 0xFF00FF00u);
    EXPECT_EQ(moved.getPixel32(19, 9), 0xFF00FF00u);
    BitmapData halfRed(10, 10, true, 0x80FF0000);
    BitmapData merged(10, 10, true, 0xFF0000FF);
    merged.copyPixels(halfRed, halfRed.rect(), Point(), nullptr, nullptr, true);
    EXPECT_EQ(merged.getPixel32(5, 5), 0xFF80007Fu);
    BitmapData mask(10, 10, true, 0);
    BitmapData masked(10, 10, true, WHITE);
    masked.copyPixels(green, green.rect(), Point(), &mask, nullptr, false);
    EXPECT_EQ(masked.getPixel32(5, 5), 0x0000FF00u);
}

TEST(PixelsOnDemand, APictureOfPngBytesDecodesWhenFirstNeededAndReadsAsTheDecodedFile) {
    auto stripes = decodedStripes(6, 4);
    const std::vector<std::uint8_t> png = stripes->encodePNG();
    auto owner = std::make_shared<const std::vector<std::uint8_t>>(png);
    auto later = BitmapData::fromPNGOnDemand(owner, owner->data(), owner->size());
    EXPECT_EQ(later->width(), 6);
    EXPECT_EQ(later->height(), 4);
    EXPECT_TRUE(later->pixelsReleased());
    EXPECT_FALSE(later->uniformColor());
    std::vector<std::uint32_t> once;
    later->withPixels([&](const std::uint32_t* pixels) { once.assign(pixels, pixels + 24); });
    EXPECT_EQ(once, stripes->pixels());
    EXPECT_TRUE(later->pixelsReleased()) << "a one-off read keeps nothing";
    EXPECT_EQ(later->pixels(), stripes->pixels());
    EXPECT_TRUE(later->releasePixels());
    EXPECT_EQ(later->getPixel32(1, 3), BLACK);

    // A wrong header is reported at once; damaged image data when the pixels are first needed.
    const std::vector<std::uint8_t> notPng = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
    EXPECT_THROW(BitmapData::fromPNGOnDemand(nullptr, notPng.data(), notPng.size()), std::runtime_error);
    auto damaged = std::make_shared<std::vector<std::uint8_t>>(png);
    (*damaged)[damaged->size() - 20] ^= 0xFF; // inside the image data, before the end chunk
    auto broken = BitmapData::fromPNGOnDemand(damaged, damaged->data(), damaged->size());
    EXPECT_EQ(broken->width(), 6);
    EXPECT_THROW(broken->getPixel32(0, 0), std::runtime_error);
}

TEST(ShrinkByArea, AOneColourPictureShrinksToTheColourOfOneShrunkPixel) {
    // The renderer uploads a one-colour picture from this colour alone, without making its pixels.
    const std::uint32_t colours[] = {WHITE,      BLACK,      0x80FF8040, 0x01FFFFFF,
                                     0x00FF0000, 0x7F102030, 0xFE0000FF};
    struct Size {
        int width, height, toWidth, toHeight;
    };
    const Size sizes[] = {{1242, 9, 339, 3}, {7, 5, 3, 2}, {100, 100, 1, 1}, {3, 1000, 2, 267}};
    for (std::uint32_t colour : colours) {
        const std::uint32_t one = shrinkByArea(&colour, 1, 1, 1, 1)[0];
        for (const Size& size : sizes) {
            std::vector<std::uint32_t> filled(static_cast<std::size_t>(size.width) * size.height, colour);
            for (std::uint32_t shrunk :
                 shrinkByArea(filled.data(), size.width, size.height, size.toWidth, size.toHeight)) {
                ASSERT_EQ(shrunk, one) << std::hex << colour << std::dec << " at " << size.width << "x"
                                       << size.height << " to " << size.toWidth << "x" << size.toHeight;
            }
        }
    }
}

TEST(ShrinkByArea, EachPixelIsTheAverageOfWhatItCoversWithAlphaWeighting) {
    // Opaque white beside fully transparent red: the red must not tint the result.
    const std::uint32_t pair[] = {WHITE, 0x00FF0000};
    EXPECT_EQ(shrinkByArea(pair, 2, 1, 1, 1)[0], 0x80FFFFFFu);
    // Black and white columns average to grey; three columns into two split the middle one.
    const std::uint32_t columns[] = {BLACK, WHITE, BLACK, WHITE};
    EXPECT_EQ(shrinkByArea(columns, 4, 1, 2, 1), (std::vector<std::uint32_t>{0xFF808080, 0xFF808080}));
    const std::uint32_t three[] = {BLACK, WHITE, WHITE};
    EXPECT_EQ(shrinkByArea(three, 3, 1, 2, 1), (std::vector<std::uint32_t>{0xFF555555, 0xFFFFFFFF}));
    // Rows weigh down as columns weigh across: three rows into two split the middle one.
    EXPECT_EQ(shrinkByArea(three, 1, 3, 1, 2), (std::vector<std::uint32_t>{0xFF555555, 0xFFFFFFFF}));
    // Each column keeps its own rows: black at the top of one, at the bottom of the other.
    const std::uint32_t crossed[] = {BLACK, WHITE, WHITE, WHITE, WHITE, BLACK};
    EXPECT_EQ(shrinkByArea(crossed, 2, 3, 2, 2),
              (std::vector<std::uint32_t>{0xFF555555, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF555555}));
    // Nothing shown stays nothing.
    const std::uint32_t clear[] = {0, 0x00FFFFFF, 0, 0};
    EXPECT_EQ(shrinkByArea(clear, 2, 2, 1, 1)[0], 0u);
}

TEST_F(DrawCost, ATextureDrawnSmallIsMadeAtTheDrawnSizeAndThePictureKeepsItsPixelsExact) {
    auto picture = decodedStripes(400, 400);
    Tilesheet sheet(picture);
    tile(sheet, 0, 0, 0.25); // 100 × 100 on screen
    auto shown = frame();
    FrameStats stats = Headless::lastFrameStats();
    EXPECT_LE(stats.textureBytes, 110u * 110u * 4u) << "a 400 × 400 texture would hold 640000 bytes";
    EXPECT_GE(stats.textureBytes, 100u * 100u * 4u);
    // The drawn picture averages the columns instead of showing whichever one a pixel's centre hits.
    for (int x : {10, 11, 50, 51}) {
        std::uint32_t grey = shown->getPixel(x, 50);
        EXPECT_NEAR(static_cast<int>(grey & 0xFF), 0x80, 0x20) << x;
    }
    // The bitmap let its pixels go, and reads them back as the file has them.
    EXPECT_TRUE(picture->pixelsReleased());
    EXPECT_EQ(picture->getPixel32(200, 7), WHITE);
    EXPECT_EQ(picture->getPixel32(201, 7), BLACK);

    // Drawn larger later, the texture is made again, as large as needed and no larger.
    sprite->graphics().clear();
    tile(sheet, 0, 0, 0.5);
    frame();
    stats = Headless::lastFrameStats();
    EXPECT_LE(stats.textureBytes, 218u * 218u * 4u);
    EXPECT_GE(stats.textureBytes, 200u * 200u * 4u);
}

TEST_F(DrawCost, ATextureIsUploadedWhenMadeChangedOrDrawnLargerAndNotEveryFrame) {
    Headless::setRenderEveryStep(true); // every frame drawn, so that each reads its own uploads
    auto picture = decodedStripes(400, 400);
    Tilesheet sheet(picture);
    auto drawAt = [&](double scale) {
        sprite->graphics().clear();
        tile(sheet, 0, 0, scale);
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        int uploads;
    };
    const Case cases[] = {
        {"made, drawn small", [&] { drawAt(0.25); }, 1},
        {"drawn again", [] {}, 0},
        {"drawn larger", [&] { drawAt(0.5); }, 1},
        {"drawn larger, again", [] {}, 0},
        {"drawn small again", [&] { drawAt(0.25); }, 0},
        {"a pixel changed", [&] { picture->setPixel32(0, 0, WHITE); }, 1},
        {"moved", [&] { sprite->x = 3; }, 0},
    };
    for (const Case& c : cases) {
        c.change();
        frame();
        EXPECT_EQ(Headless::lastFrameStats().uploads, c.uploads) << c.what;
    }
}

TEST_F(DrawCost, APictureLargerThanTheLargestTextureIsDrawnFromOneTextureShrunkToFit) {
    Headless::setRenderEveryStep(true);
    Headless::setLargestTexture(64);
    Tilesheet sheet(std::make_shared<BitmapData>(200, 100, true, 0xFF3366CC));
    tile(sheet, 0, 0, 0.5);
    auto shown = frame();
    EXPECT_EQ(shown->getPixel32(0, 0), 0xFF3366CCu);
    EXPECT_EQ(shown->getPixel32(99, 49), 0xFF3366CCu);
    EXPECT_EQ(shown->getPixel32(99, 50), BLACK);
    FrameStats stats = Headless::lastFrameStats();
    EXPECT_EQ(stats.uploads, 1);
    EXPECT_EQ(stats.textureBytes, 64u * 32u * 4u);
    frame();
    EXPECT_EQ(Headless::lastFrameStats().uploads, 0) << "the next frame";
}

TEST_F(DrawCost, AFailedUploadShowsNothingAndIsTriedAgainAtWideningIntervals) {
    constexpr std::uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF;
    std::vector<std::string> traces;
    setTraceSink([&traces](const char*, int, const std::string& message) { traces.push_back(message); });
    auto picture = std::make_shared<BitmapData>(10, 10, true, RED);
    Tilesheet sheet(picture);
    tile(sheet, 0, 0, 1);
    EXPECT_EQ(frame()->getPixel32(5, 5), RED);

    // The texture is left neither showing the old picture nor taken for the new one.
    picture->fillRect(picture->rect(), GREEN);
    platform::seams::failUploads(1);
    EXPECT_EQ(frame()->getPixel32(5, 5), BLACK) << "the failed frame";
    EXPECT_EQ(Headless::lastFrameStats().uploads, 1);
    EXPECT_EQ(frame()->getPixel32(5, 5), GREEN) << "the next frame tries again";
    EXPECT_EQ(Headless::lastFrameStats().uploads, 1);

    // A lasting failure is tried after 1, 2, 4, 8… frames, not every frame.
    picture->fillRect(picture->rect(), BLUE);
    platform::seams::failUploads(1000);
    int tries = 0;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(frame()->getPixel32(5, 5), BLACK) << "frame " << i;
        tries += Headless::lastFrameStats().uploads;
    }
    EXPECT_EQ(tries, 5) << "frames 0, 1, 3, 7 and 15";
    platform::seams::failUploads(0);
    int waited = 0;
    while (frame()->getPixel32(5, 5) != BLUE && waited < 100)
        ++waited;
    EXPECT_EQ(waited, 11) << "the try at frame 31 succeeds";
    const std::string said =
        "Cannot upload a picture of 10x10: an upload made to fail; it is tried again later.";
    EXPECT_EQ(traces, (std::vector<std::string>{said, said})) << "once for each failure, not for each try";
}

TEST_F(DrawCost, PicturesNotHeldAreUploadedWithoutBeingKept) {
    // A picture of PNG bytes and a one-colour cover, drawn shrunk and at their size.
    auto stripes = decodedStripes(40, 40)->encodePNG();
    auto owner = std::make_shared<const std::vector<std::uint8_t>>(stripes);
    auto later = BitmapData::fromPNGOnDemand(owner, owner->data(), owner->size());
    auto cover = std::make_shared<BitmapData>(400, 400, true, 0xFF3366CC);
    Tilesheet laterSheet(later), coverSheet(cover);
    tile(laterSheet, 0, 0, 1);
    tile(coverSheet, 50, 0, 0.125);
    auto shown = frame();
    EXPECT_EQ(shown->getPixel32(10, 10), WHITE);
    EXPECT_EQ(shown->getPixel32(11, 10), BLACK);
    EXPECT_EQ(shown->getPixel32(70, 20), 0xFF3366CCu);
    EXPECT_EQ(shown->getPixel32(99, 49), 0xFF3366CCu);
    EXPECT_EQ(shown->getPixel32(70, 51), 0xFF000000u) << "the background below the cover";
    EXPECT_TRUE(later->pixelsReleased());
    EXPECT_TRUE(cover->pixelsReleased());
    EXPECT_LE(Headless::lastFrameStats().textureBytes, (40u * 40u + 55u * 55u) * 4u);

    // Drawn at its size, the cover's texture holds every pixel, and still nothing is kept.
    sprite->graphics().clear();
    tile(coverSheet, 0, 0, 1);
    shown = frame();
    EXPECT_EQ(shown->getPixel32(99, 99), 0xFF3366CCu);
    EXPECT_TRUE(cover->pixelsReleased());
}

TEST_F(DrawCost, AMirroredTileDecodesItsPictureOnceNotEveryFrame) {
    // The software renderer resamples mirrored tiles from the bitmap's pixels on the CPU.
    auto png = std::make_shared<const std::vector<std::uint8_t>>(decodedStripes(8, 8)->encodePNG());
    auto picture = BitmapData::fromPNGOnDemand(png, png->data(), png->size());
    Tilesheet sheet(picture);
    std::vector<double> record{20, 10, 0, 0, 8, 8, -1, 0, 0, 1}; // spans 12…20, columns reversed
    sheet.drawTiles(sprite->graphics(), record, false, Tilesheet::TILE_RECT | Tilesheet::TILE_TRANS_2x2);
    auto shown = frame();
    EXPECT_EQ(shown->getPixel32(12, 12), BLACK);
    EXPECT_EQ(shown->getPixel32(19, 12), WHITE);
    ASSERT_FALSE(picture->pixelsReleased());
    const std::uint32_t* held = picture->pixels().data();
    for (int i = 0; i < 3; ++i) {
        shown = frame();
        EXPECT_EQ(shown->getPixel32(19, 12), WHITE);
        EXPECT_EQ(picture->pixels().data(), held) << "frame " << i << " decoded the picture again";
    }
}

TEST_F(DrawCost, ALargePictureDrawnSmallWithoutSmoothingIsMadeAtTheDrawnSize) {
    // Over a million texels: kept whole, they would hold 4.4 MB for a picture shown at a sixteenth.
    auto picture = decodedStripes(1100, 1000);
    Tilesheet sheet(picture);
    std::vector<double> record{0, 0, 0, 0, 1100, 1000, 0.25, 0, 0, 0.25};
    sheet.drawTiles(sprite->graphics(), record, false, Tilesheet::TILE_RECT | Tilesheet::TILE_TRANS_2x2);
    auto shown = frame();
    EXPECT_LE(Headless::lastFrameStats().textureBytes, 300u * 273u * 4u);
    EXPECT_GE(Headless::lastFrameStats().textureBytes, 275u * 250u * 4u);
    // Smoother, not coarser: each pixel averages the columns it covers.
    for (int x : {10, 11, 50, 51})
        EXPECT_NEAR(static_cast<int>(shown->getPixel(x, 50) & 0xFF), 0x80, 0x20) << x;
    EXPECT_TRUE(picture->pixelsReleased());
}

TEST_F(DrawCost, PicturesDrawnWithoutSmoothingOrNearTheirSizeKeepEveryTexel) {
    auto picture = decodedStripes(40, 40);
    Tilesheet sheet(picture);
    std::vector<double> record{0, 0, 0, 0, 40, 40, 0.25, 0, 0, 0.25};
    sheet.drawTiles(sprite->graphics(), record, false, Tilesheet::TILE_RECT | Tilesheet::TILE_TRANS_2x2);
    frame();
    EXPECT_EQ(Headless::lastFrameStats().textureBytes, 40u * 40u * 4u);

    sprite->graphics().clear();
    auto other = decodedStripes(40, 40);
    Tilesheet near(other);
    tile(near, 0, 0, 0.95);
    frame();
    EXPECT_EQ(Headless::lastFrameStats().textureBytes, 40u * 40u * 4u * 2);
}

} // namespace
