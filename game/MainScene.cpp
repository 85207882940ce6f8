#include "game/MainScene.h"

#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/Text.h"
#include "engine/tweens/MultiVarTween.h"
#include "engine/tweens/NumTween.h"
#include "engine/tweens/VarTween.h"
#include "engine/utils/Data.h"
#include "engine/utils/Ease.h"
#include "engine/utils/Input.h"
#include "engine/utils/Sfx.h"
#include "game/Button.h"
#include "game/Game.h"
#include "game/Layers.h"
#include "game/Layout.h"
#include "game/ParticleManager.h"
#include "game/Piece.h"
#include "game/SceneTexts.h"
#include "game/Sounds.h"
#include "game/Theme.h"

#include <cmath>
#include <limits>
#include <string>

namespace tessolin {

using quarrow::Data;
using quarrow::Ease;
using quarrow::Input;
using quarrow::QRW;
using layout::H;
using layout::W;

namespace {
double floorOf(double v) { return std::floor(v); }
} // namespace

MainScene::MainScene() = default;

MainScene::~MainScene() = default;

std::vector<std::function<std::shared_ptr<quarrow::Text>()>> MainScene::textMakers() {
    return scenetexts::laidOutByTheFirstFrame();
}

void MainScene::begin() {
    titleInit();
    init();
}

void MainScene::end() {
    if (!Game::sparkle) return;
    Game::sparkle->clear();
    remove(Game::sparkle);
}

void MainScene::focusLost() {
    // The release the platform makes up for a button held at the focus loss is no drop: the dragged piece
    // goes back to its hand, as the game stored below has it.
    for (const auto& piece : {vPiece, hPiece})
        if (piece && piece->isSelected) piece->returnToStart();
    // Cleared pieces are already gone from the stored board, so their points go into the stored score.
    scoreWaitingChains();
    // An ended game is not kept: storing its board only to clear it again would take two writes.
    if (gameIsOver) nullCurrentSave();
    else saveGame();
}

double MainScene::cameraPercent() const {
    if (!cameraTween) return std::numeric_limits<double>::quiet_NaN();
    return cameraTween->get_percent();
}

// ---- Building the board screen ----

void MainScene::init() {
    buildBoard();
    buildBands();
    if (auto stored = readNumberList()) numberList = std::move(*stored);
    else numberList = makeNumberList();
    buildDots();
    testHPiece = Piece::create(-3000000, -30000000, false, 1, 1);
    testVPiece = Piece::create(-30000000, -30000000, true, 1, 1);
    add(testHPiece);
    add(testVPiece);
    loadScore(); // before the texts, which are built showing it
    buildTexts();
    previousHighScore = readStoredScore("normalScore");
    initBoardButtons();
    initGameOverPanel();
    initMascots();
    if (Game::sparkle) add(Game::sparkle);
    pieceShineTimer = pieceShineRate;
    initHands();
    updateEntityColors();
    populatePiecesFromSave();
    savedVPiece = readOfferedPiece("currentVPiece");
    savedHPiece = readOfferedPiece("currentHPiece");
}

void MainScene::buildBoard() {
    cellWidth = cellHeight = Theme::cellSize();
    gridOriginX = (W() - gridWidth * cellWidth) * 0.5;
    gridOriginY = floorOf(0.48 * H()) - 0.5 * gridWidth * cellWidth;
    gridXMax = gridOriginX + gridWidth * cellWidth;
    gridYMax = gridOriginY + gridHeight * cellHeight;
    int side = gridWidth * cellWidth;
    // Every piece covers two cells, so one slot per cell leaves room for the board, the offered pair and
    // pieces on their way: the shine's list never grows in play.
    _shining.reserve(static_cast<std::size_t>(gridWidth * gridHeight));
    gridEntity = addGraphic(quarrow::Image::createRect(side, side, 0xFFFFFF, 0), 0, gridOriginX, gridOriginY);
    gridEntity->width = side;
    gridEntity->height = gridHeight * cellHeight;
    gridEntity->originX = 0;
    gridEntity->originY = 0;
    gridEntity->set_type("grid");
}

void MainScene::buildBands() {
    int w = QRW::width;
    int shade = static_cast<int>(floorOf(0.016 * H()));
    // The shades go first; being on layer -1 they are drawn over the bands anyway.
    topBannerShadow = quarrow::Image::createRect(w, shade);
    bottomBannerShadow = quarrow::Image::createRect(w, shade);
    addGraphic(topBannerShadow, -1);
    addGraphic(bottomBannerShadow, -1);
    topBanner = quarrow::Image::createRect(w, static_cast<int>(floorOf(0.09 * H())));
    bottomBanner = quarrow::Image::createRect(w, static_cast<int>(floorOf(0.2 * H())));
    bottomBanner->set_y(floorOf(0.92 * H()));
    addGraphic(topBanner, 0);
    addGraphic(bottomBanner, 0);
}

void MainScene::buildDots() {
    gridDotList.clear();
    for (int column = 0; column < gridWidth; ++column) {
        for (int row = 0; row < gridHeight; ++row) {
            auto dot = std::make_shared<quarrow::Image>(Theme::graphic("dot.png"));
            dot->centerOrigin();
            dot->set_x(gridOriginX + column * cellWidth + cellWidth * 0.5);
            dot->set_y(gridOriginY + row * cellHeight + cellHeight * 0.5);
            dot->smooth = false;
            dot->set_scale(0);
            gridDotList.push_back(dot);
            addGraphic(dot, 0);
        }
    }
    gridScaleTween = std::make_shared<quarrow::NumTween>();
    gridScaleTween->tween(0, 1, 1, Ease::bounceOut);
    addTween(gridScaleTween, false);
}

void MainScene::buildTexts() {
    scoreTextShadow = scenetexts::score(score);
    scoreText = scenetexts::score(score);
    comboTextShadow = scenetexts::combo();
    comboText = scenetexts::combo();
    for (const auto& text : {scoreTextShadow, scoreText})
        text->set_y(floorOf(0.15 * H()));
    for (const auto& text : {comboTextShadow, comboText})
        text->set_y(floorOf(0.14 * H()));
    addGraphic(scoreTextShadow, 0);
    addGraphic(scoreText, 0);
    addGraphic(comboTextShadow, 0);
    addGraphic(comboText, 0);
    comboList.clear();

    scoreFade = quarrow::Image::createRect(static_cast<int>(floorOf(0.36 * W())),
                                           static_cast<int>(floorOf(0.09 * H())), 0xFFFFFF, 1);
    scoreFade->centerOrigin();
    scoreFade->set_x(W() * 0.5);
    scoreFade->set_y(floorOf(0.18 * H()));
    addGraphic(scoreFade, layers::SCORE_FADE);
    scoreFadeTween = std::make_shared<quarrow::VarTween>([this](platform::Event&) { scoreFadeTweenFinish(); });
    addTween(scoreFadeTween);
    scoreFadeTween->tween(scoreFade, "alpha", 0, 0.3, Ease::circIn);

    tapToPauseText = scenetexts::caption();
    tapToPauseText->set_y(floorOf(0.11 * H()));
    addGraphic(tapToPauseText, 0);
}

// ---- The frame ----

void MainScene::update() {
    // 1. The music fades in with a camera move.
    double percent = cameraPercent();
    if (!std::isnan(percent)) {
        if (Sounds::titleTheme) Sounds::titleTheme->set_volume(percent);
        if (Sounds::theme) Sounds::theme->set_volume(percent);
    }
    // 2. Flip icons are tapped before the entities move.
    tapFlipIcons();
    // 3, 4.
    Scene::update();
    titleUpdate();
    // 5.
    offerFlip();
    // 6. First arrival at the board. The pair is dealt by step 8, so a frame without it waits for the next.
    // The percent is read again: a new game started in step 4 has just restarted the camera's move.
    if (cameraPercent() > 0.5) {
        if (!hasTweenedArms && vPiece && hPiece) {
            vPiece->visible = true;
            hPiece->visible = true;
            if (rightArm) rightArm->set_visible(true);
            if (leftArm) leftArm->set_visible(true);
            // The slide ends at the deal position: where a resting piece stands, and where one that was
            // dealt only a frame ago is still heading.
            hPiece->x = -200;
            vPiece->x = vPiece->startX + 200;
            hPiece->posTween->tween(hPiece, {{"x", hPiece->startX}, {"y", hPiece->y}}, 0.5, Ease::circOut);
            vPiece->posTween->tween(vPiece, {{"x", vPiece->startX}, {"y", vPiece->y}}, 0.5, Ease::circOut);
            hasTweenedArms = true;
        }
        if (!hasTweenedDots) {
            gridScaleTween->start();
            hasTweenedDots = true;
        }
    }
    // 7, 8.
    checkButtons();
    updateButtonPositions();
    updatePieces();
    // 9, 10.
    layOutTexts();
    topBannerShadow->set_y(topBanner->get_y() + topBanner->get_height() - topBannerShadow->get_height());
    bottomBannerShadow->set_y(bottomBanner->get_y());
    // 11. A list emptied by this frame's deal holds 32 again before the next frame.
    if (numberList.empty()) numberList = makeNumberList();
    // 12.
    if (pieceShineTimer > 0) pieceShineTimer -= QRW::elapsed;
    if (pieceShineTimer <= 0) {
        piecesPlayShineAnimation();
        pieceShineTimer = pieceShineRate;
    }
    // 13. In the tween's last frame it has finished before this step, so the dots keep the value before.
    if (gridScaleTween->active)
        for (const auto& dot : gridDotList) dot->set_scale(gridScaleTween->value);
    // 14. The chain removed at the end of the previous frame joins the queue.
    if (currentCombo > 0) {
        comboList.push_back(currentCombo);
        currentCombo = 0;
    }
    // 15.
    if (gameIsOver) {
        gameOverTextFlashTimer -= QRW::elapsed;
        if (gameOverTextFlashTimer <= 0) {
            gameOverTextFlash = !gameOverTextFlash;
            gameOverTextFlashTimer = gameOverTextFlashRate;
        }
        updateGameOverTextColors();
    }
}

void MainScene::layOutTexts() {
    scoreText->set_text(std::to_string(score));
    scoreText->set_x(W() * 0.5 - 0.5 * scoreText->textWidth);
    scoreTextShadow->set_text(scoreText->get_text());
    scoreTextShadow->set_x(scoreText->get_x());
    scoreTextShadow->set_y(scoreText->get_y() + floorOf(0.007 * H() + 0.5));
    scoreTextShadow->set_alpha(scoreText->get_alpha());
    tapToPauseText->set_x(W() * 0.5 - 0.5 * tapToPauseText->textWidth);
    tapToPauseText->set_y(floorOf(0.11 * H()));
    // The caption goes with the score: the two-line combo text that stands in for the score reaches up
    // into the caption's line (no line metrics of the text face keep the two apart at their places and
    // sizes), so the caption gives way while the combo shows.
    tapToPauseText->set_alpha(scoreText->get_alpha());
    comboText->set_y(floorOf(0.18 * H()) - 0.5 * comboText->textHeight);
    comboTextShadow->set_text(comboText->get_text());
    comboTextShadow->set_x(comboText->get_x());
    comboTextShadow->set_y(comboText->get_y() + floorOf(0.004 * H()));
    comboTextShadow->set_alpha(comboText->get_alpha());
}

} // namespace tessolin
