// The flip and its countdown: every few placements the player may turn all placed pieces around at once,
// swapping the two numbers of each. Each accepted placement counts the countdown down (the piece does,
// when a drop is accepted); once it has run out the frame update offers the flip with the icons above
// the heads, and a tap on one flips; the flip re-evaluates the board and restarts the countdown.
#include "game/MainScene.h"

#include "engine/QRW.h"
#include "engine/Random.h"
#include "engine/graphics/Image.h"
#include "engine/utils/Input.h"
#include "engine/utils/Sfx.h"
#include "game/Piece.h"
#include "game/Sounds.h"

#include <vector>

namespace tessolin {

namespace {
// Whether the pointer lies strictly inside an icon's rectangle (its own offset and size).
bool pressedInside(const quarrow::Image& icon) {
    int mx = quarrow::Input::get_mouseX();
    int my = quarrow::Input::get_mouseY();
    return icon.get_x() < mx && mx < icon.get_x() + icon.get_width() && icon.get_y() < my &&
           my < icon.get_y() + icon.get_height();
}
} // namespace

void MainScene::offerFlip() {
    if (gameIsOver) return;
    if (flipCountdown <= 0) hasFlip = true;
    if (exclamation) exclamation->set_visible(hasFlip);
    if (exclamation2) exclamation2->set_visible(hasFlip);
}

void MainScene::tapFlipIcons() {
    if (isPaused) return;
    for (const auto& icon : {exclamation, exclamation2})
        if (icon && icon->get_visible() && quarrow::Input::mousePressed && pressedInside(*icon)) flipAllPieces();
}

void MainScene::flipAllPieces() {
    std::vector<Piece*> pieces;
    getClass(pieces);
    // Offered pieces and one still sliding into its cells are not on the board yet: they keep their numbers.
    for (Piece* piece : pieces)
        if (piece->hasBeenPlayed) piece->flip();
    // Turning the board around can take away its last match, so this may end the game.
    updateBoard(false);
    hasFlip = false;
    flipCountdown = quarrow::random::choose(8, 7, 6, 5);
    if (Sounds::sfxFlip) Sounds::sfxFlip->play();
}

} // namespace tessolin
