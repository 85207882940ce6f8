// The mascots of the board screen: a cat and a bear head above the board whose faces react together to
// what the board does (the reactions themselves are chosen where the board is evaluated and scored),
// and two hands below it that hold the offered pieces, let go when the player drags one away and go
// back to rest. The flip icons stand above the heads and are made here with them.
#include "game/MainScene.h"

#include "engine/QRW.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Spritemap.h"
#include "engine/tweens/MultiVarTween.h"
#include "engine/tweens/NumTween.h"
#include "engine/utils/Ease.h"
#include "engine/utils/Sfx.h"
#include "game/Layers.h"
#include "game/Layout.h"
#include "game/Piece.h"
#include "game/Sounds.h"
#include "game/Theme.h"

#include <cmath>

namespace tessolin {

using quarrow::QRW;
using layout::H;
using layout::W;

namespace {
constexpr double HAND_RETURN_SECONDS = 0.3;
// Hand frames: 0 closed around a piece, 1 open.
constexpr int HAND_HOLDING = 0;
constexpr int HAND_OPEN = 1;

std::shared_ptr<quarrow::Spritemap> makeFace() {
    auto face = std::make_shared<quarrow::Spritemap>(Theme::graphic("faces.png"), Theme::byScale(151, 177, 302),
                                                     Theme::byScale(91, 106, 182));
    face->add("tongue", {0, 1}, 1.7);
    face->add("shouting", {2, 3}, 1.7);
    face->add("crying", {4, 5, 6, 7}, 5.1);
    face->add("shock", {8, 9}, 1.7);
    face->add("blink", {10, 11}, 1.7);
    face->add("idle", {12, 13}, 1.7);
    face->add("eyebrow", {14, 15}, 1.0);
    face->add("sleepy", {16, 17}, 1.7);
    face->add("happy", {18, 19}, 1.7);
    return face;
}

std::shared_ptr<quarrow::Spritemap> makeHand() {
    return std::make_shared<quarrow::Spritemap>(Theme::graphic("hand.png"), Theme::byScale(654, 766, 1308),
                                                Theme::byScale(92, 108, 184));
}

// Whether an offered piece rests in the offer area: below the board, not yet down into the bottom
// band's lower part, and on its hand's side of the screen.
bool restsBelowBoard(const Piece& piece, double boardBottom, double bandY) {
    return piece.get_centerY() > boardBottom && piece.get_bottom() < bandY + std::floor(0.035 * H());
}
} // namespace

void MainScene::initMascots() {
    face = makeFace();
    face->set_flipped(true);
    face->set_x(W() * 0.07);
    face->set_y(H() * 0.13);
    face2 = makeFace();
    face2->set_x(W() - std::floor(0.07 * W()) - face2->get_width());
    face2->set_y(face->get_y());
    addGraphic(face, layers::MASCOT_FACE);
    addGraphic(face2, layers::MASCOT_FACE);

    head1 = std::make_shared<quarrow::Image>(Theme::graphic("head_cat.png"));
    head1->set_x(face->get_x());
    head1->set_y(face->get_y());
    head2 = std::make_shared<quarrow::Image>(Theme::graphic("head_bear.png"));
    head2->set_x(face2->get_x());
    head2->set_y(face2->get_y());
    addGraphic(head1, layers::MASCOT_HEAD);
    addGraphic(head2, layers::MASCOT_HEAD);
    playFaces("idle");

    double above = std::floor(0.03 * H());
    exclamation = std::make_shared<quarrow::Image>(Theme::graphic("exclamation.png"));
    exclamation->set_x(face->get_x());
    exclamation->set_y(face->get_y() - above);
    exclamation->set_visible(false);
    exclamation2 = std::make_shared<quarrow::Image>(Theme::graphic("exclamation.png"));
    exclamation2->set_x(face2->get_x());
    exclamation2->set_y(face2->get_y() - above);
    exclamation2->set_visible(false);
    addGraphic(exclamation, 0);
    addGraphic(exclamation2, 0);
}

void MainScene::initHands() {
    rightArm = makeHand();
    leftArm = makeHand();
    leftArm->set_flipped(true);
    addGraphic(rightArm, layers::HANDS);
    addGraphic(leftArm, layers::HANDS);
    rightArmPosTween = std::make_shared<quarrow::MultiVarTween>();
    leftArmPosTween = std::make_shared<quarrow::MultiVarTween>();
    addTween(rightArmPosTween, false);
    addTween(leftArmPosTween, false);
}

void MainScene::updateHands() {
    if (!rightArm || !leftArm || !vPiece || !hPiece) return;
    double w = W();
    double h = H();
    double restY = std::floor(0.74 * h) + std::floor(0.06 * h);
    rightArmOriginX = vPiece->startX - std::floor(0.003 * w) + std::floor(0.14 * w);
    rightArmOriginY = restY;
    leftArmOriginX = hPiece->startX - leftArm->get_width();
    leftArmOriginY = restY;

    double boardBottom = gridEntity->get_bottom();
    double bandY = bottomBanner->get_y();
    bool panelSliding = gameOverButtonsPosTween && gameOverButtonsPosTween->active;

    // Right hand, the vertical piece.
    if (restsBelowBoard(*vPiece, boardBottom, bandY) && vPiece->get_right() > w * 0.5) {
        if (!rightArmHasPlayedGrabSound) {
            Sounds::sfxHandGrab->play();
            rightArmHasPlayedGrabSound = true;
        }
        rightArm->set_frame(HAND_HOLDING);
        rightArm->set_x(vPiece->get_right() - std::floor(0.003 * w));
        rightArm->set_y(vPiece->get_centerY() - std::floor(0.026 * h));
        rightArmIsAtOrigin = false;
    } else if (!rightArmIsAtOrigin) {
        rightArmHasPlayedGrabSound = false;
        Sounds::sfxHandRelease->play();
        rightArmPosTween->tween(rightArm, {{"x", rightArmOriginX}, {"y", rightArmOriginY}},
                                HAND_RETURN_SECONDS, quarrow::Ease::circOut);
        rightArmPosTween->start();
        rightArmIsAtOrigin = true;
        rightArm->set_frame(HAND_OPEN);
    }

    // Left hand, the horizontal piece; it stays quiet while the game-over panel slides in over it.
    double leftHoldX = hPiece->x + std::floor(0.003 * w) - leftArm->get_width();
    double leftHoldY = hPiece->get_centerY() - std::floor(0.028 * h);
    if (restsBelowBoard(*hPiece, boardBottom, bandY) && hPiece->get_left() < w * 0.5) {
        if (!leftArmHasPlayedGrabSound && !panelSliding) {
            Sounds::sfxHandGrab->play();
            leftArmHasPlayedGrabSound = true;
        }
        leftArm->set_frame(HAND_HOLDING);
        leftArm->set_x(leftHoldX);
        leftArm->set_y(leftHoldY);
        leftArmIsAtOrigin = false;
    } else if (!leftArmIsAtOrigin) {
        if (!panelSliding) {
            leftArmHasPlayedGrabSound = false;
            leftArm->set_frame(HAND_OPEN);
            Sounds::sfxHandRelease->play();
        }
        leftArmPosTween->tween(leftArm, {{"x", leftArmOriginX}, {"y", leftArmOriginY}}, HAND_RETURN_SECONDS,
                               quarrow::Ease::circOut);
        leftArmPosTween->start();
        leftArmIsAtOrigin = true;
    }
    if (panelSliding) {
        leftArm->set_x(leftHoldX);
        leftArm->set_y(leftHoldY);
    }
}

} // namespace tessolin
