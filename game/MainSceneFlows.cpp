// How the player moves between the screens that lie side by side in the game scene: camera moves of the
// engine's screen between the board (0, 0), the title (0, 568) and the tutorial (-320, 568), in window
// pixels, with the music following the move; the pause button, and the game-over panel that slides in
// with its "retry" and "quit" buttons.
#include "game/MainScene.h"

#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/Text.h"
#include "engine/tweens/MultiVarTween.h"
#include "engine/tweens/NumTween.h"
#include "engine/utils/Ease.h"
#include "engine/utils/Sfx.h"
#include "game/Button.h"
#include "game/Layers.h"
#include "game/Layout.h"
#include "game/SceneTexts.h"
#include "game/Sounds.h"
#include "game/Theme.h"
#include "platform/PreparedTexels.h"
#include "platform/Stage.h"

#include <cmath>

namespace tessolin {

using quarrow::QRW;
using layout::H;
using layout::W;

namespace {
// Screen offsets of the screens, in window pixels of the 320 × 568 window.
constexpr int TITLE_Y = 568;
constexpr int TUTORIAL_X = -320;
constexpr double CAMERA_SECONDS = 1.2;
constexpr double PANEL_SECONDS = 0.4;

std::shared_ptr<quarrow::Text> makePanelText(const std::string& text, double x, double y) {
    auto made = scenetexts::panelText(text);
    made->set_x(x);
    made->set_y(y);
    return made;
}

void placeCentred(quarrow::Text& text, double x, double y) {
    text.centerOrigin();
    text.set_x(x);
    text.set_y(y);
}
} // namespace

// ---- Building ----

void MainScene::initBoardButtons() {
    pauseButton = std::make_shared<Button>(static_cast<int>(std::floor(0.5 * W())),
                                           static_cast<int>(std::floor(0.18 * H())),
                                           Theme::graphic("pause_button.png"), true);
    add(pauseButton);
    retryButton = std::make_shared<Button>(-100, -100, Theme::graphic("retry_button.png"), false, "", "",
                                           scenetexts::RETRY);
    retryButton->visible = false;
    add(retryButton);
    menuButtonGameOver = std::make_shared<Button>(-100, -100, Theme::graphic("menu_button.png"), false, "",
                                                  "", scenetexts::QUIT);
    menuButtonGameOver->visible = false;
    add(menuButtonGameOver);
}

void MainScene::initGameOverPanel() {
    // Its texts are made when it first shows (makeGameOverTexts): four large texts that every start
    // would lay out and most games never show.
    gameOverButtonsPosTween = std::make_shared<quarrow::NumTween>();
    gameOverButtonsPosTween->value = -W();
    addTween(gameOverButtonsPosTween, false);
}

void MainScene::makeGameOverTexts() {
    if (gameOverImg) return;
    double top = std::floor(0.06 * H());
    gameOverImg = makePanelText(scenetexts::GAME_OVER, std::floor(0.49 * W()), top);
    gameOverImgShadow = makePanelText(scenetexts::GAME_OVER, std::floor(0.49 * W()), top);
    highScoreImg = makePanelText(scenetexts::NEW_HIGH_SCORE, std::floor(0.76 * W()), top);
    highScoreImgShadow = makePanelText(scenetexts::NEW_HIGH_SCORE, std::floor(0.76 * W()), top);
    addGraphic(gameOverImg, layers::TEXT);
    addGraphic(gameOverImgShadow, layers::TEXT_SHADOW);
    addGraphic(highScoreImg, layers::TEXT);
    addGraphic(highScoreImgShadow, layers::TEXT_SHADOW);
}

// ---- Camera moves ----

void MainScene::moveCamera(double x, double y) {
    cameraTween->tween(QRW::screen, {{"x", x}, {"y", y}}, CAMERA_SECONDS, quarrow::Ease::backInOut);
    cameraTween->start();
}

void MainScene::moveToGame() {
    double y = 0;
    if (QRW::stage && QRW::stage->stageHeight() == 960) y = -(Theme::bannerHeight - 26);
    cameraIsAtTitle = false;
    moveCamera(0, y);
}

void MainScene::moveToTitle(bool tween, bool save) {
    cameraIsAtTitle = true;
    if (tween)
        moveCamera(0, TITLE_Y);
    else
        QRW::screen->set_y(TITLE_Y);
    switchMusic(Sounds::theme, Sounds::titleTheme); // after the move has started: see switchMusic
    if (!save) return;
    // A finished game is not kept: storing its board only to clear it again would write the store twice.
    if (gameIsOver) {
        nullCurrentSave();
        showResumeButton(false);
        return;
    }
    saveGame();
    showResumeButton(true);
}

double MainScene::musicLevel() const {
    double percent = cameraPercent();
    return std::isnan(percent) ? 1 : percent;
}

// The new track's first sample is heard at the level the frame update gives the music, which is that of
// the camera move when one has just started: played louder, it would be heard so until the next frame
// lowers it, a pop. The old track fades out by itself as it stops.
void MainScene::switchMusic(const std::shared_ptr<quarrow::Sfx>& from,
                            const std::shared_ptr<quarrow::Sfx>& to) {
    if (from) from->stop();
    if (to && !to->get_playing()) to->loop(musicLevel(), 0);
}

void MainScene::moveToTutorial(bool tween) {
    if (tween) {
        moveCamera(TUTORIAL_X, QRW::screen->get_y());
    } else {
        QRW::screen->set_x(TUTORIAL_X);
        QRW::screen->set_y(TITLE_Y);
    }
    tutorialFrame = 0;
    tutorialBackground->set_frame(0);
    tutorialForeground->set_frame(0);
}

bool MainScene::tutorialShows() const {
    return QRW::screen && QRW::screen->get_x() == TUTORIAL_X && !(cameraTween && cameraTween->active);
}

void MainScene::cameraTweenFinish(platform::Event&) {
    if (QRW::screen->get_y() != 0) return;
    // The board is the last of the first screens: what was readied for them and not drawn goes.
    platform::PreparedTexels::letGoUntaken();
    isPaused = false;
    updateBoard(false);
}

// ---- Pause and the game-over panel ----

void MainScene::scoreWaitingChains() {
    // The chain removed in this frame is still counted in currentCombo until the end of the frame.
    if (currentCombo > 0) {
        comboList.push_back(currentCombo);
        currentCombo = 0;
    }
    while (!comboList.empty())
        updateScore(false, false);
}

void MainScene::checkButtons() {
    if (pauseButton->complete && !isPaused) {
        isPaused = true;
        // Every waiting chain counts in the stored score, not only the oldest.
        scoreWaitingChains();
        moveToTitle(true, true);
    }
    if (gameIsOver) {
        if (retryButton->complete) reset(false);
        if (menuButtonGameOver->complete) moveToTitle(true, true);
    }
}

void MainScene::activateGameOverButtons(bool tween) {
    rightArm->set_visible(false);
    leftArm->set_visible(false);
    tapToPauseText->set_text(scenetexts::bestBeforeLine(hasHighScore, previousHighScore));
    tapToPauseText->set_x(0.5 * W() - 0.5 * tapToPauseText->textWidth);
    if (tween) {
        gameOverButtonsPosTween->tween(-W(), 0, PANEL_SECONDS, quarrow::Ease::circOut);
        gameOverButtonsPosTween->start();
    }
}

void MainScene::updateButtonPositions() {
    if (!gameIsOver) return;
    makeGameOverTexts();
    double v = gameOverButtonsPosTween->value;
    double textY = std::floor(0.77 * H());
    double shadowY = textY + std::floor(0.004 * H());
    placeCentred(*gameOverImg, 0.5 * W() + v, textY);
    placeCentred(*gameOverImgShadow, 0.5 * W() + v, shadowY);
    placeCentred(*highScoreImg, 0.5 * W() + v, textY);
    placeCentred(*highScoreImgShadow, 0.5 * W() + v, shadowY);
    retryButton->x = 0.7 * W() + v - std::floor(0.02 * W());
    menuButtonGameOver->x = 0.3 * W() + v;
    retryButton->y = std::floor(0.86 * H());
    menuButtonGameOver->y = std::floor(0.86 * H());
    retryButton->visible = true;
    menuButtonGameOver->visible = true;
    if (hasHighScore) {
        highScoreImg->set_visible(true);
        highScoreImgShadow->set_visible(true);
    } else {
        gameOverImg->set_visible(true);
        gameOverImgShadow->set_visible(true);
    }
}

} // namespace tessolin
