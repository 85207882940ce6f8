// Images: colour treatment, setters, software placement, hardware tile records, mirroring, clipping,
// factories, and the two render modes drawing the same picture.
#include "GraphicsTestSupport.h"

#include "engine/Screen.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/atlas/AtlasRegion.h"

#include <cmath>

using namespace quarrow;
using gfxtest::GraphicsTest;

namespace {

/// An image whose inner state the tests read, counting its buffer rebuilds.
class OpenImage : public gfxtest::CountingRebuilds<Image> {
public:
    using CountingRebuilds::CountingRebuilds;
    using Image::_blue;
    using Image::_buffer;
    using Image::_colorTransform;
    using Image::_green;
    using Image::_point;
    using Image::_red;
    using Image::_region;
    using Image::_source;
    using Image::_tint;
};

class ImageTest : public GraphicsTest {
protected:
    // The mode is set before the image is made, since what a source holds depends on the mode in
    // force when it is built.
    std::shared_ptr<OpenImage> softwareImage(int w = 8, int h = 8, std::uint32_t argb = 0xFFFFFFFF) {
        QRW::renderMode = RenderMode::BUFFER;
        return std::make_shared<OpenImage>(std::make_shared<platform::BitmapData>(w, h, true, argb));
    }
    std::shared_ptr<OpenImage> hardwareImage(int w = 8, int h = 8) {
        QRW::renderMode = RenderMode::HARDWARE;
        return std::make_shared<OpenImage>(std::make_shared<platform::BitmapData>(w, h, true, 0xFFFFFFFF));
    }
    /// The tile record the image queues when drawn at point with camera.
    std::vector<double> tileOf(Image& image, platform::Point point = {}, platform::Point camera = {}) {
        // Each call uses a fresh scene. When no atlas data is active after the draw, the record
        // stays empty, as for an image without a source.
        Scene scene;
        AtlasData::startScene(scene);
        image.renderAtlas(0, point, camera);
        auto data = AtlasData::get_active();
        std::vector<double> record;
        if (data) {
            const auto& batch = data->dataIndex() ? data->data() : data->smoothData();
            record.assign(batch.begin(), batch.begin() + 14);
        }
        AtlasData::set_active(nullptr);
        return record;
    }
};

TEST_F(ImageTest, ColourTransformFollowsModeFactorColourAndAlpha) {
    struct Case {
        double mode, factor;
        int color;
        double alpha;
        bool tinted;
        platform::ColorTransform expected;
    };
    // Mode blends from multiplying (0) to colourising (1), and factor blends from no tint (0) to
    // full tint (1). 0xFF8000 multiplies by 1, 128/255 and 0. Colourising 0x336699 zeroes the
    // multipliers and offsets by 51, 102 and 153. Mode 0.5 on red gives a red multiplier of 0.5
    // and a red offset of 127.5. Factor 0.5 on black gives 0.5. Factor 0 or white, with alpha 1,
    // keeps no tint.
    const Case cases[] = {
        {0, 1, 0xFF8000, 1, true, {1, 128 / 255.0, 0, 1, 0, 0, 0, 0}},
        {1, 1, 0x336699, 1, true, {0, 0, 0, 1, 51, 102, 153, 0}},
        {0, 0, 0x336699, 0.5, true, {1, 1, 1, 0.5, 0, 0, 0, 0}},
        {0, 0, 0x336699, 1, false, {}},
        {0, 1, 0xFFFFFF, 1, false, {}},
        {0, 0.5, 0x000000, 1, true, {0.5, 0.5, 0.5, 1, 0, 0, 0, 0}},
        {0.5, 1, 0xFF0000, 1, true, {0.5, 0, 0, 1, 127.5, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto image = softwareImage();
        image->set_tintMode(c.mode);
        image->set_tinting(c.factor);
        image->set_color(c.color);
        image->set_alpha(c.alpha);
        image->updateColorTransform();
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " factor " << c.factor << " colour " << c.color
                                        << " alpha " << c.alpha);
        // A null _tint means the image holds no colour treatment at all.
        ASSERT_EQ(image->_tint != nullptr, c.tinted);
        if (!c.tinted) continue;
        const auto& t = *image->_tint;
        EXPECT_NEAR(t.redMultiplier, c.expected.redMultiplier, 1e-9);
        EXPECT_NEAR(t.greenMultiplier, c.expected.greenMultiplier, 1e-9);
        EXPECT_NEAR(t.blueMultiplier, c.expected.blueMultiplier, 1e-9);
        EXPECT_NEAR(t.alphaMultiplier, c.expected.alphaMultiplier, 1e-9);
        EXPECT_NEAR(t.redOffset, c.expected.redOffset, 1e-9);
        EXPECT_NEAR(t.greenOffset, c.expected.greenOffset, 1e-9);
        EXPECT_NEAR(t.blueOffset, c.expected.blueOffset, 1e-9);
        EXPECT_EQ(t.alphaOffset, 0);
    }
}

TEST_F(ImageTest, SettersClampMaskAndRebuildOnlyOnChange) {
    auto image = softwareImage();
    // Counting starts here, leaving out whatever construction did.
    image->rebuilds = 0;
    // Alpha clamps to 0..1, and only a change rebuilds: 1.5 → 1 does nothing, -0.2 → 0 rebuilds
    // once, and setting 0 again does nothing.
    EXPECT_EQ(image->set_alpha(1.5), 1);
    EXPECT_EQ(image->rebuilds, 0) << "1.5 clamps to the alpha already held";
    EXPECT_EQ(image->set_alpha(-0.2), 0);
    EXPECT_EQ(image->get_alpha(), 0);
    EXPECT_EQ(image->rebuilds, 1);
    image->set_alpha(0);
    EXPECT_EQ(image->rebuilds, 1);

    // The top byte is masked off, and each channel is kept as a fraction: 0x33/255 = 0.2, 0x66/255
    // = 0.4, 0x99/255 = 0.6.
    EXPECT_EQ(image->set_color(static_cast<int>(0xFF336699u)), 0x336699);
    EXPECT_EQ(image->get_color(), 0x336699);
    EXPECT_DOUBLE_EQ(image->_red, 0.2);
    EXPECT_DOUBLE_EQ(image->_green, 0.4);
    EXPECT_DOUBLE_EQ(image->_blue, 0.6);
    EXPECT_EQ(image->rebuilds, 2);
    // Values equal to the ones held cause no rebuild, so the count stays at 2.
    image->set_color(0x336699);
    image->set_tinting(1);
    image->set_tintMode(0);
    EXPECT_EQ(image->rebuilds, 2);

    auto hardware = hardwareImage();
    // A hardware image returns the tinting it is given but keeps none, and setting alpha creates
    // no colour transform.
    EXPECT_EQ(hardware->set_tinting(0.5), 0.5);
    EXPECT_EQ(hardware->get_tinting(), 1) << "a hardware image keeps no tint factor";
    EXPECT_EQ(hardware->set_alpha(0.25), 0.25);
    EXPECT_EQ(hardware->_colorTransform, nullptr);
}

TEST_F(ImageTest, TintIsAppliedIntoTheBuffer) {
    auto image = softwareImage(2, 2, 0xFF80FF40);
    // Multiplying by grey 0x80 (128/255) halves each colour channel, 0x80 → 0x40, 0xFF → 0x80 and
    // 0x40 → 0x20, and leaves alpha alone.
    image->set_color(0x808080);
    EXPECT_EQ(image->_buffer->getPixel32(0, 0), 0xFF408020u);
    image->set_tintMode(Image::TINTING_COLORIZE);
    EXPECT_EQ(image->_buffer->getPixel32(1, 1), 0xFF808080u) << "colourised: the tint colour, same alpha";
    image->clear();
    EXPECT_EQ(image->_buffer->getPixel32(1, 1), 0u);
}

TEST_F(ImageTest, SoftwareFastPathCopiesAtTheOffsetPoint) {
    auto image = softwareImage(4, 2, 0xFFFF0000);
    image->set_x(10);
    image->originX = 4;
    image->scrollX = 0.5;
    platform::BitmapData target(120, 4, true, 0xFF000000);
    // The copy starts at column 91 and is 4 wide and 2 high, so columns 91 to 94 turn red on rows
    // 1 and 2 while columns 90 and 95 stay black.
    image->render(target, platform::Point(100, 1), platform::Point(30, 0));
    EXPECT_EQ(target.getPixel32(90, 1), 0xFF000000u);
    EXPECT_EQ(target.getPixel32(91, 1), 0xFFFF0000u) << "100 + 10 - 4 - 30 × 0.5 = 91";
    EXPECT_EQ(target.getPixel32(94, 2), 0xFFFF0000u);
    EXPECT_EQ(target.getPixel32(95, 1), 0xFF000000u);
}

TEST_F(ImageTest, ScalingKeepsTheOriginPixelInPlace) {
    auto bitmap = gfxtest::pattern(8, 8);
    QRW::renderMode = RenderMode::BUFFER;
    auto image = std::make_shared<Image>(bitmap);
    image->originX = 2;
    image->originY = 2;
    platform::BitmapData plain(40, 40, true, 0xFF000000), scaled(40, 40, true, 0xFF000000);
    // At 20, 20 with origin 2, 2 the plain image covers columns 18 to 25. With scaleX 2 the left
    // edge moves to 20 − 2 × 2 = 16 and the width grows to 16. Columns 16 to 31 then show source
    // columns 0 to 7 in pairs, and column 20 still shows source column 2.
    image->render(plain, platform::Point(20, 20), platform::Point());
    image->scaleX = 2;
    image->render(scaled, platform::Point(20, 20), platform::Point());
    EXPECT_EQ(scaled.getPixel32(20, 20), plain.getPixel32(20, 20)) << "the origin pixel stays put";
    EXPECT_EQ(scaled.getPixel32(16, 18), bitmap->getPixel32(0, 0)) << "twice as wide to the left";
    EXPECT_EQ(scaled.getPixel32(31, 18), bitmap->getPixel32(7, 0));
    EXPECT_EQ(scaled.getPixel32(32, 18), 0xFF000000u);
}

TEST_F(ImageTest, HardwareTilesCarryPositionScaleMirrorAndScreenScale) {
    QRW::renderMode = RenderMode::HARDWARE;
    QRW::screen = std::make_shared<Screen>();
    QRW::screen->set_scale(2);
    auto image = hardwareImage(16, 8);
    image->set_x(10);
    image->originX = 4;
    image->originY = 2;
    image->set_flipped(true);
    image->set_color(0x336699);
    image->set_alpha(0.5);
    auto record = tileOf(*image, platform::Point(100, 50), platform::Point(30, 20));
    // Record layout as read here: 0–1 position, 2–5 source rectangle, 6–9 matrix a, b, c, d, 10–12
    // colour fractions, 13 alpha. Screen scale 2 multiplies the position and the matrix. Flipping
    // moves the position to the box's right edge, 100 + 10 − 4 − 30 + 16 = 92, × 2 = 184, and
    // gives a = −2.
    ASSERT_EQ(record.size(), 14u);
    EXPECT_DOUBLE_EQ(record[0], (100 + 10 - 4 - 30 + 16) * 2.0) << "flipped: the box's right edge";
    EXPECT_DOUBLE_EQ(record[1], (50 - 2 - 20) * 2.0);
    EXPECT_EQ(std::vector<double>(record.begin() + 2, record.begin() + 10),
              (std::vector<double>{0, 0, 16, 8, -2, 0, 0, 2}));
    EXPECT_NEAR(record[10], 0.2, 1e-12);
    EXPECT_NEAR(record[11], 0.4, 1e-12);
    EXPECT_NEAR(record[12], 0.6, 1e-12);
    EXPECT_EQ(record[13], 0.5);

    image->set_flipped(false);
    image->scaleX = 3;
    record = tileOf(*image, platform::Point(100, 50), platform::Point(30, 20));
    // Unflipped with scaleX 3, the origin is scaled too: 100 + 10 − 12 − 30 = 68, × 2 = 136, and a
    // = 3 × 2 = 6.
    EXPECT_DOUBLE_EQ(record[0], (100 + 10 - 4 * 3 - 30) * 2.0) << "a scaled image scales its origin";
    EXPECT_DOUBLE_EQ(record[6], 6);
}

TEST_F(ImageTest, AQuarterTurnPointsThePicturesXAxisUp) {
    auto image = hardwareImage();
    image->angle = 90;
    image->set_x(5);
    auto record = tileOf(*image, platform::Point(10, 20));
    ASSERT_EQ(record.size(), 14u);
    // cos 90° in doubles is a tiny nonzero number, hence the tolerance. b = −1 and c = 1 send the
    // picture's x axis toward negative y, and with no origin set the position is simply 10 + 5,
    // 20.
    EXPECT_NEAR(record[6], 0, 1e-15);
    EXPECT_NEAR(record[6], std::cos(std::numbers::pi / 2), 1e-15);
    EXPECT_DOUBLE_EQ(record[7], -1);
    EXPECT_DOUBLE_EQ(record[8], 1);
    EXPECT_NEAR(record[9], 0, 1e-15);
    EXPECT_DOUBLE_EQ(record[0], 15);
    EXPECT_DOUBLE_EQ(record[1], 20);

    platform::Matrix m(1, 0, 0, 1, 0, 0);
    m.rotate(90 * QRW::RAD);
    EXPECT_NEAR(m.a, record[6], 1e-15) << "the software path turns the same way";
    EXPECT_NEAR(m.b, record[7], 1e-15);
    EXPECT_NEAR(m.c, record[8], 1e-15);
}

TEST_F(ImageTest, AnImageWithoutSourceDrawsNothing) {
    QRW::renderMode = RenderMode::HARDWARE;
    Image empty;
    // Without a source nothing is queued and the width is 0; the calls after that are only
    // required not to fail.
    EXPECT_TRUE(tileOf(empty).empty());
    EXPECT_EQ(empty.get_width(), 0);
    platform::BitmapData target(4, 4, true, 0);
    empty.render(target, platform::Point(), platform::Point());
    empty.updateBuffer();
    empty.clear();
}

TEST_F(ImageTest, MirrorsAreMadeOncePerSourceBitmap) {
    QRW::renderMode = RenderMode::BUFFER;
    auto bitmap = gfxtest::pattern(6, 4);
    auto first = std::make_shared<OpenImage>(bitmap);
    first->set_flipped(true);
    // Flipping makes a new mirrored bitmap of width 6: its column 0 is the source's column 5, and
    // the buffer rebuilt from it has the source's column 0 at column 5.
    auto mirror = first->_source;
    EXPECT_NE(mirror, bitmap);
    EXPECT_EQ(mirror->getPixel32(0, 1), bitmap->getPixel32(5, 1));
    EXPECT_EQ(first->_buffer->getPixel32(5, 3), bitmap->getPixel32(0, 3));
    first->set_flipped(false);
    EXPECT_EQ(first->_source, bitmap) << "flipping twice gives back the source";

    auto second = std::make_shared<OpenImage>(bitmap);
    second->set_flipped(true);
    EXPECT_EQ(second->_source, mirror) << "a second image of the source shares the mirror";

    second->init();
    EXPECT_FALSE(second->get_flipped());
    EXPECT_EQ(second->_source, bitmap) << "init turns the picture back with the flag";
}

TEST_F(ImageTest, AClipRectangleIsKeptAndCompleted) {
    for (RenderMode mode : {RenderMode::BUFFER, RenderMode::HARDWARE}) {
        QRW::renderMode = mode;
        // A width of 0 takes the source's width, written into the caller's rectangle as 64. In
        // HARDWARE mode the region is cut at the source's edge, 64 − 8 = 56 wide, while the buffer
        // stays 64.
        auto clip = std::make_shared<platform::Rectangle>(8, 4, 0, 16);
        Image image(std::make_shared<platform::BitmapData>(64, 64), clip);
        EXPECT_EQ(clip->width, 64) << "a width of 0 takes the source's";
        EXPECT_EQ(image.get_clipRect(), clip) << "the caller's rectangle itself";
        EXPECT_EQ(image.get_width(), mode == RenderMode::BUFFER ? 64 : 56)
            << "a hardware region is cut at the source's right edge";
        EXPECT_EQ(image.get_height(), 16);
    }
}

TEST_F(ImageTest, SizesAndOrigins) {
    auto image = softwareImage(7, 5);
    // The halves are integers: 7 / 2 = 3 and 5 / 2 = 2.
    image->centerOrigin();
    EXPECT_EQ(image->originX, 3);
    EXPECT_EQ(image->originY, 2);
    image->originX = 1;
    image->originY = 1;
    image->set_x(10);
    // centerOO moves the origin to the centre and shifts x and y by the same amount, so x −
    // originX stays 9 and y − originY stays −1.
    image->centerOO();
    EXPECT_EQ(image->originX, 3);
    EXPECT_EQ(image->get_x() - image->originX, 10 - 1) << "the picture stays where it was";
    EXPECT_EQ(image->get_y() - image->originY, 0 - 1);
    image->set_scale(2);
    // The scaled width is width × scaleX × scale, so 28 at scale 2 gives scaleX = 28 / (7 × 2) =
    // 2, and the scaled height is 5 × 1 × 2 = 10.
    image->set_scaledWidth(28);
    EXPECT_DOUBLE_EQ(image->scaleX, 2);
    EXPECT_DOUBLE_EQ(image->get_scaledWidth(), 28);
    EXPECT_EQ(image->getProperty("scaledHeight"), 10);
    EXPECT_TRUE(image->setProperty("alpha", 0.5));
    EXPECT_EQ(image->get_alpha(), 0.5);
}

TEST_F(ImageTest, FactoriesMakeWhiteShapesColouredByTint) {
    for (RenderMode mode : {RenderMode::BUFFER, RenderMode::HARDWARE}) {
        QRW::renderMode = mode;
        // Any size with a zero or negative side is refused in both modes with the same message.
        for (auto size : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-3, 5}}) {
            try {
                Image::createRect(size.first, size.second);
                ADD_FAILURE() << "a rectangle of no size was made";
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), "Illegal rect, sizes cannot be 0.");
            }
        }
        EXPECT_THROW(Image::createCircle(0), std::invalid_argument);
        EXPECT_THROW(Image::createCircle(-2), std::invalid_argument);
        // The shapes are white, so the colour and alpha given become the image's tint and alpha.
        auto rect = Image::createRect(3, 2, 0x336699, 0.5);
        EXPECT_EQ(rect->get_width(), 3);
        EXPECT_EQ(rect->get_color(), 0x336699);
        EXPECT_EQ(rect->get_alpha(), 0.5);
        auto circle = Image::createCircle(3);
        EXPECT_EQ(circle->get_width(), 6);
        EXPECT_EQ(circle->get_height(), 6);
    }
    QRW::renderMode = RenderMode::BUFFER;
    // Radius 8 fills 16 × 16. The centre shows the red tint on white, and the corners, outside the
    // circle, stay clear.
    auto circle = Image::createCircle(8, 0xFF0000);
    platform::BitmapData target(16, 16, true, 0);
    circle->render(target, platform::Point(), platform::Point());
    EXPECT_EQ(target.getPixel32(8, 8), 0xFFFF0000u) << "the centre is filled, in the tint colour";
    EXPECT_EQ(target.getPixel32(0, 0) >> 24, 0u) << "the corner is not";
    EXPECT_EQ(target.getPixel32(15, 15) >> 24, 0u);
}

// The same image set up the same way must look the same in both modes. The hardware tiles are turned
// into pixels by the reference CPU rasteriser and by the platform's renderer.
struct LookCase {
    const char* name;
    std::function<void(Image&)> setup;
    std::optional<platform::Rectangle> clip;
    // How many pixels may differ from the BUFFER drawing by more than 6 in some channel.
    int allowedMismatches;
};

void PrintTo(const LookCase& c, std::ostream* os) {
    *os << c.name;
}

class BothModesLookAlike : public ImageTest, public testing::WithParamInterface<LookCase> {
protected:
    std::shared_ptr<platform::BitmapData> draw(RenderMode mode, gfxtest::Raster raster) {
        // Reset first so that atlas state from the previous mode or rasteriser is not reused.
        resetAtlases();
        QRW::renderMode = mode;
        const LookCase& c = GetParam();
        auto clip = c.clip ? std::make_shared<platform::Rectangle>(*c.clip) : nullptr;
        auto image = std::make_shared<Image>(source, clip);
        // Smoothing is off because the CPU reference samples the nearest texel.
        image->smooth = false;
        c.setup(*image);
        Scene scene;
        scene.addGraphic(image, 0, 24, 20);
        scene.updateLists();
        return gfxtest::renderScene(scene, 56, 48, 0xFF202020, raster);
    }
    std::shared_ptr<platform::BitmapData> source = gfxtest::pattern(16, 12);
};

TEST_P(BothModesLookAlike, InSoftwareAndAsTiles) {
    const LookCase& c = GetParam();
    // In BUFFER mode renderScene ignores the rasteriser, so Cpu here only fills the parameter.
    auto software = draw(RenderMode::BUFFER, gfxtest::Raster::Cpu);
    platform::BitmapData background(56, 48, true, 0xFF202020);
    // More than 20 pixels must differ from the bare background, so an image that draws nothing
    // cannot pass the comparisons below.
    EXPECT_GT(gfxtest::countDifferences(*software, background, 0), 20) << "the image is drawn";
    auto tiles = draw(RenderMode::HARDWARE, gfxtest::Raster::Cpu);
    EXPECT_LE(gfxtest::countDifferences(*software, *tiles, 6), c.allowedMismatches);
    auto platformTiles = draw(RenderMode::HARDWARE, gfxtest::Raster::Platform);
    EXPECT_LE(gfxtest::countDifferences(*software, *platformTiles, 6), c.allowedMismatches) << "platform renderer";
}

INSTANTIATE_TEST_SUITE_P(
    Image, BothModesLookAlike,
    testing::Values(
        LookCase{"plain", [](Image&) {}, std::nullopt, 0},
        LookCase{"originAndScale",
                 [](Image& i) {
                     i.originX = 4;
                     i.originY = 3;
                     i.scaleX = 2;
                     // set_scale applies on top of the scaleX already set; up to 4 pixels may
                     // differ.
                     i.set_scale(1.5);
                 },
                 std::nullopt, 4},
        LookCase{"quarterTurn",
                 [](Image& i) {
                     // A quarter turn about the centre must match exactly.
                     i.angle = 90;
                     i.centerOrigin();
                 },
                 std::nullopt, 0},
        LookCase{"turnedAndScaled",
                 [](Image& i) {
                     i.angle = 30;
                     i.set_scale(1.5);
                     i.centerOrigin();
                 },
                 std::nullopt, 12},
        LookCase{"flipped", [](Image& i) { i.set_flipped(true); }, std::nullopt, 0},
        LookCase{"flippedAndTurned",
                 [](Image& i) {
                     i.centerOrigin();
                     i.angle = 45;
                     i.set_flipped(true);
                 },
                 std::nullopt, 12},
        LookCase{"tintAndAlpha",
                 [](Image& i) {
                     i.set_color(0x80FF40);
                     i.set_alpha(0.5);
                 },
                 std::nullopt, 0},
        LookCase{"clipped",
                 [](Image& i) {
                     // Only the 8 × 6 part of the source at 4, 2 is drawn, doubled to 16 × 12, and
                     // it must match exactly.
                     i.scaleX = 2;
                     i.scaleY = 2;
                 },
                 platform::Rectangle(4, 2, 8, 6), 0}),
    [](const testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

} // namespace
