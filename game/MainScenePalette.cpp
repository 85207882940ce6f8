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
// Gives the one colour to each of the graphics that exist yet.
template <typename... GraphicPointers> void tint(int color, const GraphicPointers&... graphics) {
    ((graphics ? void(graphics->set_color(color)) : void()), ...);
}

// The board's mascots and the title's bear share a look, so that a palette changes them alike.
int mascotBodyColor() {
    return Theme::dark ? Theme::highlightColor : Theme::numberColor;
}
int mascotFaceColor() {
    return Theme::dark ? Theme::bgColor : Theme::numberColorShadow;
}
} // namespace

void MainScene::updateEntityColors() {
    tint(Theme::numberColor, scoreText, topBanner, bottomBanner);
    tint(Theme::numberColorShadow, scoreTextShadow, topBannerShadow, bottomBannerShadow);
    tint(Theme::highlightColor, comboText, exclamation, exclamation2);
    tint(Theme::highlightColorShadow, comboTextShadow);
    tint(mascotFaceColor(), face, face2);
    tint(mascotBodyColor(), head1, head2, rightArm, leftArm);
    tint(Theme::dark ? Theme::highlightColorShadow : Theme::highlightColor, tapToPauseText);
    tint(Theme::bgColor, scoreFade);
    for (const auto& dot : gridDotList)
        tint(Theme::numberColorShadow, dot);
    if (QRW::screen) QRW::screen->set_color(Theme::bgColor);
}

void MainScene::updateTitleEntityColors() {
    if (QRW::screen) QRW::screen->set_color(Theme::bgColor);
    tint(Theme::numberColor, titleHighScoreText, titleText, bearRecord, tutorialBackground);
    tint(Theme::numberColorShadow, titleHighScoreTextShadow, titleTextShadow, bearHeadphoneOuter);
    tint(Theme::bgColor, fadeRect);
    tint(mascotBodyColor(), bearHead, bearBody);
    tint(mascotFaceColor(), bearFace);
    tint(Theme::dark ? Theme::bgColor : Theme::highlightColorShadow, bearHeadphoneInner);
    tint(Theme::highlightColor, tutorialForeground, tutorialText);
}

void MainScene::updateGameOverTextColors() {
    int text = gameOverTextFlash ? Theme::numberColor : Theme::highlightColor;
    int shadow = gameOverTextFlash ? Theme::numberColorShadow : Theme::highlightColorShadow;
    tint(text, gameOverImg, highScoreImg);
    tint(shadow, gameOverImgShadow, highScoreImgShadow);
}

} // namespace tessolin
