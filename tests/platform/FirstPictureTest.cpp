// The first picture as the tessolin window shows it, rendered headless and saved for the README.
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/TestCard.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace platform;

TEST(FirstPicture, DrawsTheTestCardOverTheBackgroundAndSavesIt) {
    Headless::start(320, 568, [] {
        auto card = std::make_shared<Sprite>();
        drawTestCard(*card, 320, 568);
        Lib::current()->addChild(card);
    }, 60, 0x333333);
    Headless::step();
    auto frame = Headless::capture();
    EXPECT_EQ(frame->getPixel32(2, 2), 0xFF333333u);   // margin: background
    EXPECT_NE(frame->getPixel32(40, 60), 0xFF333333u);   // the first tile
    EXPECT_EQ(Headless::lastFrameDrawCalls(), 1);        // the whole card is one batch

    // Tests run in <build>/tests; the picture goes to <build>/screenshots.
    std::filesystem::create_directories("../screenshots");
    EXPECT_TRUE(Headless::savePNG("../screenshots/first.png"));
    Headless::shutdown();
}
