// The flip: every few placements the player may turn all placed pieces around at once, swapping the two
// numbers of each. The frame update offers it (the icons above the heads) once the countdown has run
// out and calls flipAllPieces on a tap; the flip re-evaluates the board and restarts the countdown.
#include "game/MainScene.h"

#include "app/Main.h"
#include "engine/QRW.h"
#include "engine/utils/Sfx.h"
#include "game/Piece.h"

#include <vector>

namespace tessolin {

void MainScene::flipAllPieces() {
    std::vector<Piece*> pieces;
    getClass(pieces);
    // Offered pieces and one still sliding into its cells are not on the board yet: they keep their numbers.
    for (Piece* piece : pieces)
        if (piece->hasBeenPlayed) piece->flip();
    // Turning the board around can take away its last match, so this may end the game.
    updateBoard(false);
    hasFlip = false;
    flipCountdown = quarrow::QRW::choose(8, 7, 6, 5);
    if (Main::sfxFlip) Main::sfxFlip->play();
}

} // namespace tessolin
