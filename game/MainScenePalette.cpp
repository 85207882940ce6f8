// The palette on the board screen, the title, the tutorial and the flashing game-over texts. The scene's
// long-lived graphics keep the tint they were given, so a palette change re-applies it here; buttons,
// pieces, clearing effects and sparkles read the palette themselves whenever they draw.
#include "game/MainScene.h"

#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/Text.h"
#include "game/Theme.h"

namespace tessolin {

using quarrow::QRW;

namespace {
template <typename GraphicPointer> void tint(const GraphicPointer& graphic, int color) {
    if (graphic) graphic->set_color(color);
}
} // namespace

void MainScene::updateEntityColors() {
    bool dark = Theme::dark;
    tint(scoreText, Theme::numberColor);
    tint(scoreTextShadow, Theme::numberColorShadow);
    tint(comboText, Theme::highlightColor);
    tint(comboTextShadow, Theme::highlightColorShadow);
    tint(topBanner, Theme::numberColor);
    tint(bottomBanner, Theme::numberColor);
    tint(topBannerShadow, Theme::numberColorShadow);
    tint(bottomBannerShadow, Theme::numberColorShadow);
    tint(face, dark ? Theme::bgColor : Theme::numberColorShadow);
    tint(face2, dark ? Theme::bgColor : Theme::numberColorShadow);
    tint(head1, dark ? Theme::highlightColor : Theme::numberColor);
    tint(head2, dark ? Theme::highlightColor : Theme::numberColor);
    tint(rightArm, dark ? Theme::highlightColor : Theme::numberColor);
    tint(leftArm, dark ? Theme::highlightColor : Theme::numberColor);
    tint(exclamation, Theme::highlightColor);
    tint(exclamation2, Theme::highlightColor);
    tint(tapToPauseText, dark ? Theme::highlightColorShadow : Theme::highlightColor);
    tint(scoreFade, Theme::bgColor);
    for (const auto& dot : gridDotList) tint(dot, Theme::numberColorShadow);
    if (QRW::screen) QRW::screen->set_color(Theme::bgColor);
}

void MainScene::updateTitleEntityColors() {
    if (QRW::screen) QRW::screen->set_color(Theme::bgColor);
    bool dark = Theme::dark;
    tint(titleHighScoreText, Theme::numberColor);
    tint(titleText, Theme::numberColor);
    tint(titleHighScoreTextShadow, Theme::numberColorShadow);
    tint(titleTextShadow, Theme::numberColorShadow);
    tint(fadeRect, Theme::bgColor);
    tint(bearHead, dark ? Theme::highlightColor : Theme::numberColor);
    tint(bearBody, dark ? Theme::highlightColor : Theme::numberColor);
    tint(bearHeadphoneInner, dark ? Theme::bgColor : Theme::highlightColorShadow);
    tint(bearFace, dark ? Theme::bgColor : Theme::numberColorShadow);
    tint(bearRecord, Theme::numberColor);
    tint(bearHeadphoneOuter, Theme::numberColorShadow);
    tint(tutorialBackground, Theme::numberColor);
    tint(tutorialForeground, Theme::highlightColor);
    tint(tutorialText, Theme::highlightColor);
}

void MainScene::updateGameOverTextColors() {
    int text = gameOverTextFlash ? Theme::numberColor : Theme::highlightColor;
    int shadow = gameOverTextFlash ? Theme::numberColorShadow : Theme::highlightColorShadow;
    tint(gameOverImg, text);
    tint(highScoreImg, text);
    tint(gameOverImgShadow, shadow);
    tint(highScoreImgShadow, shadow);
}

} // namespace tessolin
