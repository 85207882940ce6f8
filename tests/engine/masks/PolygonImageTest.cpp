// Images of polygon masks: the picture of the unturned shape, placed and turned like the mask, with the
// polygon left exactly as it was.
#include "engine/EngineTestSupport.h"

#include "engine/Entity.h"
#include "engine/graphics/Image.h"
#include "engine/masks/Masks.h"
#include "platform/BitmapData.h"

using namespace quarrow;
using namespace quarrow::masks;
using namespace enginetest;

namespace {

using Points = std::vector<platform::Point>;

// Runs the engine's clean setup first and then selects BUFFER rendering, the mode in which these
// tests draw images into a BitmapData.
class PolygonImageTest : public CleanEngineState {
protected:
    void SetUp() override {
        CleanEngineState::SetUp();
        QRW::renderMode = RenderMode::BUFFER;
    }

    /// The image drawn at the origin into a fresh transparent target.
    static std::shared_ptr<platform::BitmapData> drawn(Image& image, int size = 40) {
        // Every pixel starts fully transparent (alpha 0), so any alpha above zero after rendering
        // can only come from the image.
        auto target = std::make_shared<platform::BitmapData>(size, size, true, 0);
        image.render(*target, platform::Point(0, 0), platform::Point(0, 0));
        return target;
    }
};

} // namespace

// The triangle's corners span 0 to 20 across and 0 to 10 down, which gives the 20 × 10 picture.
// Its offset of 3 becomes the image's x, while originX stays 0 because the corner at (0, 0) is
// already the top left.
TEST_F(PolygonImageTest, AFilledTriangleTakesItsColourThroughTheTint) {
    Entity owner;
    auto triangle = std::make_shared<Polygon>(Points{{0, 0}, {20, 0}, {0, 10}});
    triangle->set_x(3);
    owner.set_mask(triangle);
    auto image = Image::createPolygon(*triangle, 0x12FF0000, 1);
    EXPECT_EQ(image->get_width(), 20);
    EXPECT_EQ(image->get_height(), 10);
    EXPECT_EQ(image->get_color(), 0xFF0000) << "a colour above 0xFFFFFF keeps its low 24 bits";
    EXPECT_EQ(image->get_x(), 3);
    EXPECT_EQ(image->originX, 0);
    EXPECT_EQ(image->angle, 0);
    auto target = drawn(*image);
    // The long edge runs from (20, 0) to (0, 10), the line y = 10 − x / 2. At x = 5 it lies at
    // 7.5, below row 2, so (5, 2) is inside. At x = 20 it lies at 0, above row 8, so (20, 8) is
    // outside.
    EXPECT_EQ(target->getPixel32(5, 2), 0xFFFF0000u) << "inside the triangle";
    EXPECT_EQ(target->getPixel32(20, 8) >> 24, 0u) << "beyond its long edge";
}

TEST_F(PolygonImageTest, AnOutlineLeavesTheInsideEmpty) {
    auto square = std::make_shared<Polygon>(Points{{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    // With fill turned off (false), the centre at (10, 10) keeps alpha 0, while the top edge row y
    // = 0 is painted fully opaque.
    auto image = Image::createPolygon(*square, 0xFFFFFF, 1, false, 2);
    auto target = drawn(*image);
    EXPECT_EQ(target->getPixel32(10, 10) >> 24, 0u);
    EXPECT_EQ(target->getPixel32(10, 0) >> 24, 0xFFu);
}

TEST_F(PolygonImageTest, ATurnedPolygonGivesATurnedImageAndStaysAsItWas) {
    // Four corners at radius 10, turned by 30 degrees. The image carries the 30 as its own angle,
    // so the polygon's corners, its bounds and its owner's width must all equal their values from
    // before the image was made.
    auto turned = Polygon::createPolygon(4, 10, 30);
    Entity owner;
    owner.set_mask(turned);
    const Points before = turned->get_points();
    const int minX = turned->minX;
    const int width = owner.width;
    auto image = Image::createPolygon(*turned);
    EXPECT_EQ(image->angle, 30);
    EXPECT_EQ(turned->get_angle(), 30);
    EXPECT_EQ(turned->get_points(), before) << "not a bit of the corners moves";
    EXPECT_EQ(turned->minX, minX);
    EXPECT_EQ(owner.width, width);
    // The picture is of the unturned diamond, whose corners lie on its bounding square.
    EXPECT_EQ(image->get_width(), 20);
    EXPECT_EQ(image->get_height(), 20);
    EXPECT_EQ(image->get_x(), 10) << "the offset plus the origin";
    // Half of the 20-pixel picture, where the diamond's centre lies.
    EXPECT_EQ(image->originX, 10) << "the origin within the picture";
    EXPECT_EQ(image->originY, 10);
}
