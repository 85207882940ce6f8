// A frame that would look as the one drawn last is not drawn again (the window then does not present it
// either): every change to what shows makes the next frame draw, and nothing else does.
#include "platform/BitmapData.h"
#include "platform/BitmapFilter.h"
#include "platform/DisplayObject.h"
#include "platform/Graphics.h"
#include "platform/Globals.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/Stage.h"
#include "platform/TextField.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

using namespace platform;

namespace {

// Room for one picture at one address: a picture made here once the one before it died lives exactly
// where that one lived, as the heap is free to arrange but never promises. Lives as long as the program,
// so that no picture outlives it.
class PictureSlot {
public:
    PictureSlot() = default;
    PictureSlot(const PictureSlot&) = delete;
    PictureSlot& operator=(const PictureSlot&) = delete;

    /// A width × height picture of argb, at the slot's address; throws while the last one lives.
    std::shared_ptr<BitmapData> make(int width, int height, std::uint32_t argb) {
        if (_taken) throw std::logic_error("the slot still holds a live picture");
        auto* picture = std::construct_at(reinterpret_cast<BitmapData*>(_storage), width, height, true, argb);
        _taken = true;
        return std::shared_ptr<BitmapData>(picture, [this](BitmapData* dead) {
            std::destroy_at(dead);
            _taken = false;
        });
    }
    const void* address() const { return _storage; }

private:
    alignas(BitmapData) std::byte _storage[sizeof(BitmapData)];
    bool _taken = false;
};

PictureSlot pictureSlot;

class UnchangedFrame : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::start(64, 48, [this] {
            shape = std::make_shared<Sprite>();
            shape->graphics().beginFill(0xFF0000);
            shape->graphics().drawRect(0, 0, 10, 10);
            Lib::current()->addChild(shape);
            picture = pictureSlot.make(8, 8, 0xFF00FF00);
            bitmap = std::make_shared<Bitmap>(picture);
            bitmap->x = 20;
            Lib::current()->addChild(bitmap);
            text = std::make_shared<TextField>();
            text->set_text("12");
            text->y = 20;
            Lib::current()->addChild(text);
        }, 60, 0x202020);
    }
    /// Runs a frame, reads it and tells whether it was drawn.
    static bool drawn() {
        Headless::step();
        Headless::capture();
        return Headless::lastFrameStats().redrawn;
    }

public:
    std::shared_ptr<Sprite> shape;
    std::shared_ptr<BitmapData> picture;
    std::shared_ptr<Bitmap> bitmap;
    std::shared_ptr<TextField> text;
    // Pixels written through a pointer kept from an earlier call, as a caller of touch does.
    std::uint32_t* heldPixels = nullptr;
};

TEST_F(UnchangedFrame, EveryChangeToWhatShowsIsDrawnAndNothingElse) {
    struct Case {
        const char* what;
        std::function<void(UnchangedFrame&)> change;
    };
    const Case cases[] = {
        // Same size, same change counter, same place in memory: only the picture is another.
        {"a picture replaced by another at the same address",
         [](UnchangedFrame& f) {
             f.bitmap->bitmapData.reset();
             f.picture.reset();
             f.picture = pictureSlot.make(8, 8, 0xFFFF0000);
             ASSERT_EQ(static_cast<const void*>(f.picture.get()), pictureSlot.address());
             f.bitmap->bitmapData = f.picture;
         }},
        {"moved a quarter pixel", [](UnchangedFrame& f) { f.shape->x += 0.25; }},
        {"alpha", [](UnchangedFrame& f) { f.bitmap->alpha = 0.5; }},
        {"hidden", [](UnchangedFrame& f) { f.shape->visible = false; }},
        {"shown again", [](UnchangedFrame& f) { f.shape->visible = true; }},
        {"a pixel of a bitmap", [](UnchangedFrame& f) { f.picture->setPixel32(3, 3, 0xFF0000FF); }},
        {"an opaque pixel", [](UnchangedFrame& f) { f.picture->setPixel(4, 3, 0x00FFFF); }},
        {"a filled rectangle",
         [](UnchangedFrame& f) { f.picture->fillRect(Rectangle(0, 0, 2, 2), 0xFFFFFF00); }},
        {"copied pixels",
         [](UnchangedFrame& f) {
             BitmapData source(2, 2, true, 0xFF0000FF);
             f.picture->copyPixels(source, source.rect(), Point(6, 6));
         }},
        {"a colour transform",
         [](UnchangedFrame& f) {
             f.picture->colorTransform(Rectangle(0, 4, 8, 2), ColorTransform(0.5, 1, 1, 1));
         }},
        {"a bitmap drawn in",
         [](UnchangedFrame& f) {
             BitmapData source(3, 3, true, 0xFF808080);
             Matrix at(1, 0, 0, 1, 2, 5);
             f.picture->draw(source, &at);
         }},
        {"a display object drawn in",
         [](UnchangedFrame& f) {
             Sprite square;
             square.graphics().beginFill(0xFFFFFF);
             square.graphics().drawRect(5, 0, 2, 2);
             square.graphics().endFill();
             f.picture->draw(square);
         }},
        {"pixels written in place",
         [](UnchangedFrame& f) {
             f.heldPixels = f.picture->mutablePixels().data();
             f.heldPixels[7] = 0xFF102030;
         }},
        {"pixels written through a kept pointer, then touched",
         [](UnchangedFrame& f) {
             f.heldPixels[15] = 0xFF302010;
             f.picture->touch();
         }},
        {"scaled", [](UnchangedFrame& f) { f.bitmap->scaleX = f.bitmap->scaleY = 1.5; }},
        {"smoothing switched on", [](UnchangedFrame& f) { f.bitmap->smoothing = true; }},
        {"smoothing switched off", [](UnchangedFrame& f) { f.bitmap->smoothing = false; }},
        {"redrawn in another colour",
         [](UnchangedFrame& f) {
             f.shape->graphics().clear();
             f.shape->graphics().beginFill(0x0000FF);
             f.shape->graphics().drawRect(0, 0, 10, 10);
         }},
        {"a child added", [](UnchangedFrame& f) { f.shape->addChild(std::make_shared<Bitmap>(f.picture)); }},
        {"the stage colour", [](UnchangedFrame&) { Lib::stage()->color = 0x303030; }},
        {"a blend mode", [](UnchangedFrame& f) { f.bitmap->blendMode = BlendMode::ADD; }},
        {"the text", [](UnchangedFrame& f) { f.text->set_text("13"); }},
        {"the order of children", [](UnchangedFrame& f) { Lib::current()->addChild(f.shape); }},
        {"a bitmap disposed", [](UnchangedFrame& f) { f.picture->dispose(); }},
    };
    EXPECT_TRUE(drawn()) << "the first frame";
    EXPECT_FALSE(drawn()) << "nothing changed";
    for (const Case& c : cases) {
        c.change(*this);
        EXPECT_TRUE(drawn()) << c.what;
        EXPECT_FALSE(drawn()) << c.what << ", then nothing";
    }
}

TEST_F(UnchangedFrame, AFrameWithAFilteredObjectIsAlwaysDrawn) {
    bitmap->filters.push_back(std::make_shared<BlurFilter>(2, 2));
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(drawn()) << "frame " << frame;
}

TEST_F(UnchangedFrame, ASkippedFrameLeavesTheLastPictureInPlace) {
    ASSERT_TRUE(drawn());
    auto first = Headless::capture()->clone();
    EXPECT_EQ(first->getPixel32(5, 5), 0xFFFF0000u);
    EXPECT_EQ(first->getPixel32(24, 4), 0xFF00FF00u);
    ASSERT_FALSE(drawn());
    auto second = Headless::capture();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(second->getPixel32(x, y), first->getPixel32(x, y)) << x << ", " << y;
}

} // namespace
