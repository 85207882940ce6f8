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

#include <functional>
#include <memory>
#include <string>

using namespace platform;

namespace {

class UnchangedFrame : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::start(64, 48, [this] {
            shape = std::make_shared<Sprite>();
            shape->graphics().beginFill(0xFF0000);
            shape->graphics().drawRect(0, 0, 10, 10);
            Lib::current()->addChild(shape);
            picture = std::make_shared<BitmapData>(8, 8, true, 0xFF00FF00);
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
};

TEST_F(UnchangedFrame, EveryChangeToWhatShowsIsDrawnAndNothingElse) {
    struct Case {
        const char* what;
        std::function<void(UnchangedFrame&)> change;
    };
    const Case cases[] = {
        {"moved a quarter pixel", [](UnchangedFrame& f) { f.shape->x += 0.25; }},
        {"alpha", [](UnchangedFrame& f) { f.bitmap->alpha = 0.5; }},
        {"hidden", [](UnchangedFrame& f) { f.shape->visible = false; }},
        {"shown again", [](UnchangedFrame& f) { f.shape->visible = true; }},
        {"a pixel of a bitmap", [](UnchangedFrame& f) { f.picture->setPixel32(3, 3, 0xFF0000FF); }},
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
