// The palette on the board screen, the title, the tutorial and the flashing game-over texts. The scene's
// long-lived graphics keep the tint they were given, so a palette change re-applies it here; buttons,
// pieces, clearing effects and sparkles read the palette themselves whenever they draw.
#include "game/MainScene.h"

#include "app/Main.h"
#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/Text.h"

namespace tessolin {

using quarrow::QRW;

namespace {
template <typename GraphicPointer> void tint(const GraphicPointer& graphic, int color) {
    if (graphic) graphic->set_color(color);
}
} // namespace

void MainScene::updateEntityColors() {
    bool dark = Main::dark;
    tint(scoreText, Main::numberColor);
    tint(scoreTextShadow, Main::numberColorShadow);
    tint(comboText, Main::highlightColor);
    tint(comboTextShadow, Main::highlightColorShadow);
    tint(topBanner, Main::numberColor);
    tint(bottomBanner, Main::numberColor);
    tint(topBannerShadow, Main::numberColorShadow);
    tint(bottomBannerShadow, Main::numberColorShadow);
    tint(face, dark ? Main::bgColor : Main::numberColorShadow);
    tint(face2, dark ? Main::bgColor : Main::numberColorShadow);
    tint(head1, dark ? Main::highlightColor : Main::numberColor);
    tint(head2, dark ? Main::highlightColor : Main::numberColor);
    tint(rightArm, dark ? Main::highlightColor : Main::numberColor);
    tint(leftArm, dark ? Main::highlightColor : Main::numberColor);
    tint(exclamation, Main::highlightColor);
    tint(exclamation2, Main::highlightColor);
    tint(tapToPauseText, dark ? Main::highlightColorShadow : Main::highlightColor);
    tint(scoreFade, Main::bgColor);
    for (const auto& dot : gridDotList) tint(dot, Main::numberColorShadow);
    if (QRW::screen) QRW::screen->set_color(Main::bgColor);
}

void MainScene::updateTitleEntityColors() {
    if (QRW::screen) QRW::screen->set_color(Main::bgColor);
    bool dark = Main::dark;
    tint(titleHighScoreText, Main::numberColor);
    tint(titleText, Main::numberColor);
    tint(titleHighScoreTextShadow, Main::numberColorShadow);
    tint(titleTextShadow, Main::numberColorShadow);
    tint(fadeRect, Main::bgColor);
    tint(bearHead, dark ? Main::highlightColor : Main::numberColor);
    tint(bearBody, dark ? Main::highlightColor : Main::numberColor);
    tint(bearHeadphoneInner, dark ? Main::bgColor : Main::highlightColorShadow);
    tint(bearFace, dark ? Main::bgColor : Main::numberColorShadow);
    tint(bearRecord, Main::numberColor);
    tint(bearHeadphoneOuter, Main::numberColorShadow);
    tint(tutorialBackground, Main::numberColor);
    tint(tutorialForeground, Main::highlightColor);
    tint(tutorialText, Main::highlightColor);
}

void MainScene::updateGameOverTextColors() {
    int text = gameOverTextFlash ? Main::numberColor : Main::highlightColor;
    int shadow = gameOverTextFlash ? Main::numberColorShadow : Main::highlightColorShadow;
    tint(gameOverImg, text);
    tint(highScoreImg, text);
    tint(gameOverImgShadow, shadow);
    tint(highScoreImgShadow, shadow);
}

} // namespace tessolin
