// Hitboxes: placement at an offset from the parent, what they write into the parent and when, and their
// projection.
#include "engine/EngineTestSupport.h"
#include "engine/masks/MaskTestSupport.h"

#include "engine/Entity.h"
#include "engine/masks/Masks.h"

using namespace quarrow;
using namespace quarrow::masks;
using namespace enginetest;
using namespace masktest;

namespace {
class HitboxTest : public CleanEngineState {};
} // namespace

TEST_F(HitboxTest, AgainstAPlainBoxTheBoxStartsAtThePositionLessTheOrigin) {
    Entity boxed(100, 0);
    // An origin of 5 places the box from 95 to 105.
    boxed.setHitbox(10, 10, 5, 0); // left edge at 95
    Entity shaped(0, 0);
    auto hitbox = std::make_shared<Hitbox>(10, 10, 85, 0);
    shaped.set_mask(hitbox);
    // The offset 85 from an entity at 0 places the hitbox from 85 to 95, ending on the box's left
    // edge. After set_x(86) it runs from 86 to 96 and overlaps by one pixel.
    EXPECT_FALSE(hitbox->collide(*boxed.HITBOX)) << "ending at 95 touches the box";
    hitbox->set_x(86);
    EXPECT_TRUE(hitbox->collide(*boxed.HITBOX));
    EXPECT_TRUE(boxed.HITBOX->collide(*hitbox));
}

TEST_F(HitboxTest, AttachingWritesTheRectangleIntoTheParent) {
    Entity e(10, 20);
    auto hitbox = std::make_shared<Hitbox>(30, 40, -5, 6);
    e.set_mask(hitbox);
    // The parent's origin is the offset negated, (5, −6), and the size is copied as it is.
    EXPECT_TRUE(hasBox(e, 5, -6, 30, 40));
}

TEST_F(HitboxTest, SettersActOnlyOnAChange) {
    Entity e;
    auto hitbox = std::make_shared<Hitbox>(10, 10, 2, 3);
    e.set_mask(hitbox);
    // Overwrite the parent behind the mask's back: an unchanged value must not write it again.
    e.originX = 99;
    EXPECT_EQ(hitbox->set_x(2), 2);
    EXPECT_EQ(e.originX, 99);
    // Each setter returns the value it was given. An offset reaches the parent negated, while
    // width and height reach it unchanged.
    EXPECT_EQ(hitbox->set_x(7), 7);
    EXPECT_EQ(e.originX, -7);
    EXPECT_EQ(hitbox->set_y(-4), -4);
    EXPECT_EQ(e.originY, 4);
    EXPECT_EQ(hitbox->set_width(12), 12);
    EXPECT_EQ(e.width, 12);
    EXPECT_EQ(hitbox->set_height(13), 13);
    EXPECT_EQ(e.height, 13);
}

TEST_F(HitboxTest, ADetachedHitboxLeavesTheParentAsItWasLastWritten) {
    Entity e;
    auto hitbox = std::make_shared<Hitbox>(10, 20, -1, -2);
    e.set_mask(hitbox);
    // Removing the mask clears the hitbox's parent, so later changes reach nothing, and e keeps
    // the 10 × 20 box and origin (1, 2) written at attach time.
    e.set_mask(nullptr);
    EXPECT_EQ(hitbox->get_parent(), nullptr);
    hitbox->set_width(50);
    EXPECT_EQ(e.width, 10);
    EXPECT_EQ(e.height, 20);
    EXPECT_EQ(e.originX, 1);
    EXPECT_EQ(e.originY, 2);
}

TEST_F(HitboxTest, ProjectsItsCornersRelativeToTheParent) {
    Hitbox hitbox(10, 5, -3, 2);
    Projection p;
    hitbox.project(platform::Point(1, 0), p);
    EXPECT_EQ(p.min, -3);
    EXPECT_EQ(p.max, 7);
    // The corners lie at x from −3 to 7 and y from 2 to 7. On the axis (1, 1), which is not
    // normalised, their sums range from −3 + 2 = −1 to 7 + 7 = 14.
    hitbox.project(platform::Point(1, 1), p);
    EXPECT_EQ(p.min, -1);
    EXPECT_EQ(p.max, 14);
}

TEST_F(HitboxTest, DrawsItsOutlineOnlyAsOneOfSeveralListMembers) {
    QRW::camera->x = 10;
    Entity e(100, 50);
    auto first = std::make_shared<Hitbox>(10, 10, 1, 2);
    platform::Graphics alone;
    alone.lineStyle(1, 0x0000FF);
    first->debugDraw(alone, 1, 1);
    // A hitbox with no parent draws nothing.
    EXPECT_TRUE(alone.bounds().isEmpty());
    auto list =
        std::make_shared<Masklist>(std::vector<std::shared_ptr<Hitbox>>{first, std::make_shared<Hitbox>()});
    e.set_mask(list);
    platform::Graphics drawn;
    drawn.lineStyle(1, 0x0000FF);
    first->debugDraw(drawn, 2, 2);
    platform::Rectangle b = drawn.bounds();
    // Drawn as one of two list members, it is placed at the entity's position plus its offset,
    // less the camera, and scaled by 2: (1 + 100 − 10) × 2 = 182 across and (2 + 50) × 2 = 104
    // down.
    EXPECT_NEAR(b.x, (1 + 100 - 10) * 2, 1);
    EXPECT_NEAR(b.y, (2 + 50) * 2, 1);
    EXPECT_NEAR(b.width, 20, 2);
}
