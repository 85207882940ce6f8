// Pixel masks: where the image comes from and its errors, the size the mask and its parent take, and the
// pixel test with whole and fractional offsets (asked from both sides), transparent pixels, and against
// boxes.
#include "engine/EngineTestSupport.h"
#include "engine/masks/MaskTestSupport.h"

#include "engine/Entity.h"
#include "engine/masks/Masks.h"
#include "platform/BitmapData.h"

#include <stdexcept>

using namespace quarrow;
using namespace quarrow::masks;
using namespace enginetest;
using namespace masktest;

namespace {

class PixelmaskTest : public CleanEngineState {};

using Bitmap = std::shared_ptr<platform::BitmapData>;

Bitmap opaque(int width, int height) {
    return std::make_shared<platform::BitmapData>(width, height, true, 0xFF000000);
}

Bitmap clear(int width, int height) {
    return std::make_shared<platform::BitmapData>(width, height, true, 0);
}

// A null image and a name that can't be loaded are both refused with this message.
void expectInvalidSource(const std::function<void()>& make) {
    expectError(make, "Invalid Pixelmask source image.");
}

// An entity at (x, y) carrying a pixel mask of image at offset (offX, offY).
struct Masked {
    Entity owner;
    std::shared_ptr<Pixelmask> mask;
    // The owner is declared first, so it exists before the mask, and the mask is attached once
    // both are built.
    Masked(Bitmap image, double x, double y, int offX = 0, int offY = 0)
        : owner(x, y), mask(std::make_shared<Pixelmask>(std::move(image), offX, offY)) {
        owner.set_mask(mask);
    }
};

} // namespace

TEST_F(PixelmaskTest, TheImageIsHeldOrLoadedByNameAndAMissingOneIsRefused) {
    expectInvalidSource([] { Pixelmask mask{Bitmap()}; });
    expectInvalidSource([] { Pixelmask mask("graphics/none.png"); });

    Bitmap image = opaque(6, 4);
    // The loader resolves only "mask.png" to the prepared image and gives null for every other
    // name.
    QRW::bitmapLoader = [&](const std::string& name) { return name == "mask.png" ? image : nullptr; };
    Pixelmask byName("mask.png", 2, 3);
    EXPECT_EQ(byName.get_data(), image);
    Pixelmask held(image);
    EXPECT_EQ(held.get_data(), image) << "held, not copied";
    // The threshold defaults to 1, so any alpha of at least 1 counts as solid.
    EXPECT_EQ(held.threshold, 1);
    EXPECT_EQ(byName.get_width(), 6);
    EXPECT_EQ(byName.get_height(), 4);
    EXPECT_EQ(byName.get_x(), 2);
    EXPECT_EQ(byName.get_y(), 3);

    Entity e;
    // An offset of (-1, -2) puts the entity's origin at (1, 2), and the size is the image's 6 × 4.
    e.set_mask(std::make_shared<Pixelmask>(image, -1, -2));
    EXPECT_TRUE(hasBox(e, 1, 2, 6, 4));
}

TEST_F(PixelmaskTest, ANewImageGivesTheMaskAndItsParentItsSize) {
    Masked m(opaque(10, 10), 0, 0);
    Bitmap bigger = opaque(20, 30);
    EXPECT_EQ(m.mask->set_data(bigger), bigger);
    EXPECT_EQ(m.mask->get_width(), 20);
    EXPECT_EQ(m.mask->get_height(), 30);
    EXPECT_EQ(m.owner.width, 20);
    EXPECT_EQ(m.owner.height, 30);
    expectInvalidSource([&] { m.mask->set_data(nullptr); });
    // A refused null image keeps both the old data and the sizes it gave.
    EXPECT_EQ(m.mask->get_data(), bigger) << "a refused image leaves the mask as it was";
}

TEST_F(PixelmaskTest, OpaqueImagesCollideWhereTheyOverlap) {
    struct Case {
        const char* name;
        double dx, dy;
        bool expected;
    } cases[] = {
        {"one column of overlap", 9, 0, true},   {"side by side", 10, 0, false},
        {"one row of overlap", 3, -9, true},     {"one above the other", 3, -10, false},
        {"one pixel at a corner", -9, -9, true}, {"corners touching", -10, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An offset of (-2, 3) on an entity at (50, 50) puts a's frame at (48, 53). For example,
        // dx 9 puts b at x 57 to 67 against 48 to 58, one column of overlap, while dx 10 only
        // touches.
        Masked a(opaque(10, 10), 50, 50, -2, 3);
        Masked b(opaque(10, 10), 48 + c.dx, 53 + c.dy); // its frame (dx, dy) from the first one's
        EXPECT_EQ(a.mask->collide(*b.mask), c.expected);
        EXPECT_EQ(b.mask->collide(*a.mask), c.expected);
    }
}

TEST_F(PixelmaskTest, OnlyPixelsOpaqueInBothImagesCount) {
    // The first image is clear but for its column 3; the second is clear but for one pixel.
    struct Case {
        const char* name;
        double dx;
        int x, y;
        std::uint32_t alpha;
        bool expected;
    } cases[] = {
        {"over the opaque column", 0, 3, 4, 0xFF, true},
        {"over a clear column", 0, 5, 4, 0xFF, false},
        {"nearly clear still counts", 0, 3, 4, 0x01, true},
        {"clear in both", 0, 3, 4, 0x00, false},
        {"shifted onto the column", 2, 1, 0, 0xFF, true},
        // Pixels are unit squares: half a pixel on, the second image's pixel 2 covers 2.5 to 3.5 and its
        // pixel 3 covers 3.5 to 4.5, and each reaches half a pixel into column 3.
        {"half a pixel on, reaching into the column from the left", 0.5, 2, 0, 0xFF, true},
        {"half a pixel on, reaching into the column from the right", 0.5, 3, 0, 0xFF, true},
        {"half a pixel on, short of the column", 0.5, 1, 0, 0xFF, false},
        {"half a pixel on, past the column", 0.5, 4, 0, 0xFF, false},
        {"one and a half on", 1.5, 1, 0, 0xFF, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap first = clear(10, 10);
        first->fillRect(platform::Rectangle(3, 0, 1, 10), 0xFF00FF00);
        Bitmap second = clear(10, 10);
        // Alpha goes in the top byte, and the low blue bits don't affect the test. With dx 2,
        // pixel 1 lands on x 3, inside the column.
        second->setPixel32(c.x, c.y, (c.alpha << 24) | 0x0000FF);
        Masked a(first, 0, 0);
        Masked b(second, c.dx, 0);
        EXPECT_EQ(a.mask->collide(*b.mask), c.expected);
        EXPECT_EQ(b.mask->collide(*a.mask), c.expected);
    }
}

TEST_F(PixelmaskTest, BoxesHitboxesAndOtherShapesNeverCollideWithAPixelMask) {
    // The 5 × 5 hitbox at (5, 5) lies wholly on the opaque image, so only the pairing of shapes
    // makes these collisions false.
    Masked m(opaque(20, 20), 0, 0);
    Entity boxed(5, 5);
    boxed.setHitbox(5, 5);
    EXPECT_FALSE(m.mask->collide(*boxed.HITBOX));
    EXPECT_FALSE(boxed.HITBOX->collide(*m.mask));
    Entity hitboxed(5, 5);
    auto hitbox = std::make_shared<Hitbox>(5, 5);
    hitboxed.set_mask(hitbox);
    EXPECT_FALSE(m.mask->collide(*hitbox));
    EXPECT_FALSE(hitbox->collide(*m.mask));
    Entity circled(10, 10);
    auto circle = std::make_shared<Circle>(3);
    circled.set_mask(circle);
    EXPECT_FALSE(m.mask->collide(*circle));
    EXPECT_FALSE(circle->collide(*m.mask));
    Entity gridded;
    auto grid = std::make_shared<Grid>(20, 20, 10, 10);
    grid->setRect(0, 0, 2, 2);
    gridded.set_mask(grid);
    EXPECT_FALSE(m.mask->collide(*grid));
    EXPECT_FALSE(grid->collide(*m.mask));
}

TEST_F(PixelmaskTest, InAListThePixelMaskStillTestsOtherPixelMasks) {
    Entity owner(0, 0);
    // The member sits at x 20 to 25, y 0 to 5. The other mask at (24, 4) overlaps it by the single
    // pixel (24, 4), and at x 25 it only touches.
    auto member = std::make_shared<Pixelmask>(opaque(5, 5), 20, 0);
    owner.set_mask(std::make_shared<Masklist>(
        std::vector<std::shared_ptr<Hitbox>>{std::make_shared<Hitbox>(5, 5), member}));
    Masked other(opaque(5, 5), 24, 4);
    EXPECT_TRUE(owner.get_mask()->collide(*other.mask));
    EXPECT_TRUE(other.mask->collide(*owner.get_mask()));
    other.owner.x = 25;
    EXPECT_FALSE(owner.get_mask()->collide(*other.mask));
}
