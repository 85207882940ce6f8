// Sprite strips: the frame grid, animations and their timing, the frame and index properties, and
// frames outside the strip.
#include "GraphicsTestSupport.h"

#include "engine/graphics/Spritemap.h"
#include "engine/graphics/atlas/AtlasRegion.h"
#include "engine/graphics/atlas/TileAtlas.h"

using namespace quarrow;
using gfxtest::GraphicsTest;

namespace {

// Adds rebuild counting from the test support and opens the protected frame state for inspection.
class OpenSpritemap : public gfxtest::CountingRebuilds<Spritemap> {
public:
    using CountingRebuilds::CountingRebuilds;
    using Spritemap::_atlas;
    using Spritemap::_buffer;
    using Spritemap::_rect;
    using Spritemap::_region;
    using Spritemap::_timer;
};

/// A strip of frames w × h, each filled with its own colour 0xFF0000nn (nn = frame number + 1).
std::shared_ptr<platform::BitmapData> strip(int columns, int rows, int w, int h) {
    // The bitmap starts at 0. Frame f fills column f % columns and row f / columns. With 4 columns
    // and 4×4 frames, frame 5 covers (4,4) and has colour 0xFF000006.
    auto bitmap = std::make_shared<platform::BitmapData>(columns * w, rows * h, true, 0);
    for (int f = 0; f < columns * rows; ++f)
        bitmap->fillRect(platform::Rectangle((f % columns) * w, (f / columns) * h, w, h),
                         0xFF000000u | static_cast<std::uint32_t>(f + 1));
    return bitmap;
}

class SpritemapTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        QRW::renderMode = RenderMode::BUFFER;
        // add() takes this rate when an animation is given a rate of 0.
        QRW::assignedFrameRate = 60;
    }
    std::shared_ptr<OpenSpritemap> make(int columns = 4, int rows = 2, std::function<void()> callback = nullptr) {
        // By default the strip has 4 columns and 2 rows of 4×4 frames: frames 0 to 7.
        return std::make_shared<OpenSpritemap>(strip(columns, rows, 4, 4), 4, 4, std::move(callback));
    }
    /// Advances by seconds of game time.
    void step(Spritemap& s, double seconds, int times = 1) {
        // Every update in the loop sees the same elapsed time. Three steps of 1 s are three
        // updates of 1 s each.
        QRW::elapsed = seconds;
        for (int i = 0; i < times; ++i) s.update();
    }
};

TEST_F(SpritemapTest, TheGridIsCutRowByRow) {
    auto s = std::make_shared<OpenSpritemap>(std::make_shared<platform::BitmapData>(256, 128), 64, 64);
    // 256 / 64 = 4 columns and 128 / 64 = 2 rows, giving 8 frames.
    EXPECT_EQ(s->get_columns(), 4);
    EXPECT_EQ(s->get_rows(), 2);
    EXPECT_EQ(s->get_frameCount(), 8);
    EXPECT_TRUE(s->active);
    EXPECT_TRUE(s->complete);
    s->set_frame(5);
    // Frame 5 is column 5 % 4 = 1 and row 5 / 4 = 1, so its rectangle is at (64,64).
    EXPECT_EQ(*s->_rect, platform::Rectangle(64, 64, 64, 64));
    EXPECT_EQ(s->get_clipRect(), s->_rect) << "the frame rectangle is the image's source rectangle";
    s->set_flipped(true);
    // In the mirrored 256-wide bitmap, column 1 starts at 256 - 64 - 64 = 128.
    EXPECT_EQ(s->_rect->x, 128) << "frames are found mirrored in the mirrored bitmap";

    // With no frame size given, the whole image is one frame.
    auto whole = std::make_shared<Spritemap>(std::make_shared<platform::BitmapData>(30, 20));
    EXPECT_EQ(whole->get_frameCount(), 1);
    EXPECT_EQ(whole->get_width(), 30);
}

TEST_F(SpritemapTest, FrameSizesThatDoNotFitAreRefused) {
    const std::string multiples = "Source image width and height should be multiples of the frame width and height.";
    // 100 is not a multiple of 30. A frame larger than a bitmap, or a negative frame width, gets
    // the same message.
    EXPECT_EQ(errorOf([] { Spritemap(std::make_shared<platform::BitmapData>(100, 30), 30, 30); }), multiples);
    EXPECT_EQ(errorOf([] { Spritemap(std::make_shared<platform::BitmapData>(64, 64), 128, 64); }), multiples);
    EXPECT_EQ(errorOf([] { Spritemap(std::make_shared<platform::BitmapData>(64, 64), -8, 8); }), multiples);
    auto atlas = std::make_shared<TileAtlas>(AtlasData::create(std::make_shared<platform::BitmapData>(64, 64)));
    // An atlas source refuses an oversized frame with its own message instead.
    EXPECT_EQ(errorOf([&] { Spritemap(atlas, 128, 64); }),
              "Frame width and height can't be bigger than the source image dimension.");
}

TEST_F(SpritemapTest, AddWrapsTheCallersFramesInPlace) {
    auto s = make();
    auto frames = std::make_shared<std::vector<int>>(std::vector<int>{9, -1, 3});
    // add rewrites the caller's list: 9 becomes 9 mod 8 = 1, -1 becomes 7, and 3 stays. The
    // animation holds that same list object.
    auto anim = s->add("walk", frames, 5);
    EXPECT_EQ(*frames, (std::vector<int>{1, 7, 3}));
    EXPECT_EQ(anim->frames, frames);
    EXPECT_EQ(anim->frameCount, 3);
    EXPECT_EQ(anim->get_parent(), s.get());
    EXPECT_EQ(s->add("idle", {0})->frameRate, 60) << "a rate of 0 takes the assigned frame rate";
    // A second add with a name already used is refused.
    EXPECT_EQ(errorOf([&] { s->add("walk", {0}); }), "Cannot have multiple animations with the same name");
}

TEST_F(SpritemapTest, TheTimerTakesWholeStepsAndKeepsTheRest) {
    auto s = make();
    s->add("run", {0, 1, 2, 3, 4, 5, 6, 7}, 10);
    s->play("run");
    // At 10 frames per second, 0.25 s is 2.5 steps. The index moves 2 and the half step is kept in
    // the timer.
    step(*s, 0.25);
    EXPECT_EQ(s->get_index(), 2);
    EXPECT_EQ(s->get_frame(), 2);
    EXPECT_DOUBLE_EQ(s->_timer, 0.5);

    s->play("run", true);
    s->rate = 0;
    step(*s, 1, 3);
    EXPECT_EQ(s->get_index(), 0) << "rate 0 freezes";
    s->rate = 2;
    // 10 × 0.1 × rate 2 = 2 steps.
    step(*s, 0.1);
    EXPECT_EQ(s->get_index(), 2) << "rate 2 doubles the speed";

    QRW::fixed = true;
    s->rate = 1;
    s->add("fast", {0, 1, 2}, 60);
    s->play("fast");
    s->update();
    // In fixed mode an update advances frameRate / assignedFrameRate steps, here 60 / 60 = 1. The
    // 0.1 s left in QRW::elapsed would have given six.
    EXPECT_EQ(s->get_index(), 1) << "fixed step: 60 / 60 is one step per update";
}

TEST_F(SpritemapTest, AnimationsPlayForwardsBackwardsOnceOrLooping) {
    int callbacks = 0;
    auto s = make(4, 2, [&] { ++callbacks; });
    s->add("once", {4, 5, 6}, 10, false);
    s->add("loop", {1, 2, 3}, 10, true);
    struct Case {
        const char* name;
        bool reverse;
        std::vector<int> frames; // frame after each 0.1 s
        int callbacks;
        bool complete;
    };
    const Case cases[] = {
        {"once", false, {5, 6, 6, 6}, 1, true},
        {"once", true, {5, 4, 4, 4}, 1, true},
        {"loop", false, {2, 3, 1, 2, 3, 1}, 2, false},
        {"loop", true, {2, 1, 3, 2, 1, 3}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << (c.reverse ? " reversed" : ""));
        callbacks = 0;
        s->play(c.name, true, c.reverse);
        // Playing starts on the list's first frame, or on its last when reversed.
        EXPECT_EQ(s->get_frame(), c.reverse ? (c.name[0] == 'o' ? 6 : 3) : (c.name[0] == 'o' ? 4 : 1));
        EXPECT_FALSE(s->complete);
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            step(*s, 0.1);
            seen.push_back(s->get_frame());
        }
        EXPECT_EQ(seen, c.frames);
        EXPECT_EQ(callbacks, c.callbacks);
        EXPECT_EQ(s->complete, c.complete);
        EXPECT_EQ(s->get_currentAnim(), c.name) << "a finished animation stays current";
    }
}

TEST_F(SpritemapTest, ACallbackMayPlayAnotherAnimationOrStop) {
    std::shared_ptr<OpenSpritemap> s;
    s = make(4, 2, [&] { s->play("next"); });
    s->add("first", {0, 1}, 10, false);
    s->add("next", {6, 7}, 10, false);
    s->play("first");
    // 0.55 s is 5.5 steps. After frame 1 the next step ends first and the callback starts next.
    // The rest of the steps are dropped, so next stays on its first frame, 6.
    step(*s, 0.55);
    EXPECT_EQ(s->get_currentAnim(), "next");
    EXPECT_EQ(s->get_frame(), 6) << "the remaining steps are not taken by the new animation";
    EXPECT_FALSE(s->complete);

    // Stopping from the end-of-loop callback clears the current name and marks the sprite
    // complete.
    s->callbackFunc = [&] { s->stop(); };
    s->add("spin", {1, 2}, 10, true);
    s->play("spin");
    step(*s, 0.55);
    EXPECT_EQ(s->get_currentAnim(), "");
    EXPECT_TRUE(s->complete);
}

TEST_F(SpritemapTest, PlayRulesByNameListAndObject) {
    auto s = make();
    s->add("a", {1, 2, 3}, 10);
    auto a = s->play("a", false, true);
    s->play("a", false, false);
    // Playing the current name without reset leaves even the direction flag as it was.
    EXPECT_TRUE(s->reverse) << "playing the current name without reset changes nothing";
    // An unknown name returns null and also clears the current animation.
    EXPECT_EQ(s->play("missing"), nullptr);
    EXPECT_EQ(s->get_currentAnim(), "");
    EXPECT_TRUE(s->complete);

    auto frames = std::make_shared<std::vector<int>>(std::vector<int>{2, 3});
    auto first = s->playFrames(frames, 10);
    step(*s, 0.1);
    // playFrames recognises the list by object, not by contents. The same pointer continues from
    // index 1, while an equal new vector starts over.
    EXPECT_EQ(s->playFrames(frames, 10), first) << "the same list object continues";
    EXPECT_EQ(s->get_index(), 1);
    EXPECT_NE(s->playFrames(std::vector<int>{2, 3}, 10), first) << "an equal copy restarts";
    EXPECT_EQ(s->get_index(), 0);
    EXPECT_EQ(s->playFrames(std::vector<int>{}), nullptr);
    EXPECT_EQ(errorOf([&] { s->playAnimation(nullptr); }), "No animation supplied");
    a->play();
    EXPECT_EQ(s->get_currentAnim(), "a") << "a registered animation plays itself on its parent";
}

TEST_F(SpritemapTest, FrameAndIndexProperties) {
    auto s = make();
    // set_frame wraps into 0..7 and returns the result: -1 gives 7 and 8 gives 0.
    EXPECT_EQ(s->set_frame(-1), 7);
    EXPECT_EQ(s->set_frame(8), 0);
    s->add("a", {1, 2, 3}, 10);
    s->play("a");
    s->rebuilds = 0;
    // Frame 1 is already shown, as the first frame of "a".
    s->set_frame(1);
    EXPECT_EQ(s->rebuilds, 0) << "the frame already shown is not copied again";
    EXPECT_EQ(s->get_currentAnim(), "") << "but the animation is dropped";
    EXPECT_EQ(s->get_index(), 0);
    EXPECT_EQ(s->set_index(2), 0) << "no current animation: no position";

    s->play("a");
    // The index is stored as given, even outside the list.
    s->set_index(-1);
    EXPECT_EQ(s->get_index(), -1);
    EXPECT_EQ(s->get_frame(), 0) << "a position outside the list shows frame 0";
    // Column 1, row 1 in a 4-column grid is 1 × 4 + 1 = 5.
    s->setFrame(1, 1);
    EXPECT_EQ(s->get_frame(), 5);
    EXPECT_EQ(s->getFrame(-1, 0), -1) << "truncating remainders keep the sign";
    // -1 counts from the end of {1, 2, 3}, giving 3.
    s->setAnimFrame("a", -1);
    EXPECT_EQ(s->get_frame(), 3);
    s->stop(true);
    EXPECT_EQ(s->get_frame(), 0);
    QRW::set_randomSeed(7);
    // A fixed seed makes the random frame repeatable. It must land in 0..7.
    s->randFrame();
    EXPECT_GE(s->get_frame(), 0);
    EXPECT_LT(s->get_frame(), 8);
}

TEST_F(SpritemapTest, FramesOutsideTheStripAreClampedInBothModes) {
    for (RenderMode mode : {RenderMode::BUFFER, RenderMode::HARDWARE}) {
        resetAtlases();
        QRW::renderMode = mode;
        auto s = make();
        ASSERT_EQ(s->blit, mode == RenderMode::BUFFER);
        // Unlike add, playFrames keeps the numbers as given. Drawing clamps them: 20 shows frame 7
        // (colour 0x08) and -3 shows frame 0 (colour 0x01).
        s->playFrames(std::vector<int>{20, -3}, 10);
        EXPECT_EQ(s->get_frame(), 20);
        if (s->blit) EXPECT_EQ(s->_buffer->getPixel32(0, 0), 0xFF000008u) << "the last frame is shown";
        else EXPECT_EQ(s->_region->rect(), s->_atlas->getRegion(7)->rect());
        step(*s, 0.1);
        if (s->blit) EXPECT_EQ(s->_buffer->getPixel32(0, 0), 0xFF000001u) << "the first frame is shown";
        else EXPECT_EQ(s->_region->rect(), s->_atlas->getRegion(0)->rect());

        // Animations without frames and operations without an animation do nothing.
        auto empty = s->add("empty", std::vector<int>{}, 10);
        s->play("empty");
        step(*s, 1);
        s->setAnimFrame("empty", 3);
        s->stop();
        s->restart();
        // An animation with no name and no parent; playing it must do nothing.
        Animation orphan(std::nullopt, nullptr);
        orphan.play();
        // With the empty animation current, set_index still returns 0.
        EXPECT_EQ(s->set_index(3), 0);
    }
}

TEST_F(SpritemapTest, HardwareFramesAreTheAtlasRegions) {
    QRW::renderMode = RenderMode::HARDWARE;
    auto s = make();
    EXPECT_FALSE(s->blit);
    ASSERT_NE(s->_atlas, nullptr);
    EXPECT_EQ(s->_atlas->regionCount(), 8);
    s->set_frame(6);
    // In hardware mode a frame is the atlas's own region object, compared by pointer, not a copy
    // of it.
    EXPECT_EQ(s->_region, s->_atlas->getRegion(6));
    EXPECT_EQ(s->get_width(), 4);
}

TEST_F(SpritemapTest, TheShownFrameIsDrawnInBothModes) {
    for (RenderMode mode : {RenderMode::BUFFER, RenderMode::HARDWARE}) {
        resetAtlases();
        QRW::renderMode = mode;
        auto s = make();
        s->smooth = false;
        s->add("walk", {2, 5}, 10);
        s->play("walk");
        // At 10 frames per second, 0.1 s moves walk from frame 2 to frame 5. Frame 5 has colour
        // 0xFF000006 in the strip.
        step(*s, 0.1);
        Scene scene;
        scene.addGraphic(s, 0, 2, 2);
        scene.updateLists();
        auto frame = gfxtest::renderScene(scene, 8, 8);
        EXPECT_EQ(frame->getPixel32(3, 3), 0xFF000006u) << "frame 5 (mode " << int(mode) << ")";
        // The sprite is drawn at x 2 to 5, so (6,3) lies outside it and shows what renderScene
        // leaves there.
        EXPECT_EQ(frame->getPixel32(6, 3), 0xFF202020u);
    }
}

} // namespace
