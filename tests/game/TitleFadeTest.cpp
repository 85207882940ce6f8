// The title's cover fades out as the scene opens and then leaves the drawing: the frame costs what
// the title shows, not a window-sized quad at alpha 0 over it.
#include "Frames.h"
#include "GameFixture.h"

#include "engine/graphics/Image.h"
#include "engine/utils/Data.h"

using namespace gametest;

namespace {

class TitleFadeTest : public GameFixture {};

TEST_F(TitleFadeTest, TheFadedCoverIsNoLongerDrawn) {
    quarrow::Data::write("hasSeenTutorial", true);
    ASSERT_TRUE(quarrow::Data::save("save"));
    auto scene = openGame();
    EXPECT_TRUE(scene->fadeRect->get_visible()) << "fading in";
    wait(1.0);
    EXPECT_EQ(scene->fadeRect->get_alpha(), 0);
    EXPECT_FALSE(scene->fadeRect->get_visible()) << "the faded cover is gone";
}

} // namespace
