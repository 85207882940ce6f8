// The parts of the game scene that the board calls into but that belong to the screens around it: the
// title and tutorial, camera moves, pause and the game-over panel, the saved game, the flip, the mascots'
// faces and hands, and the title's colours. Until those screens exist, each body here is the smallest
// one that keeps the board playable: the scene opens on the board, nothing is stored, and a game that
// runs out of moves just stops.
#include "game/MainScene.h"

namespace tessolin {

// ---- Game over ----

void MainScene::gameOver() { gameIsOver = true; }

// ---- Saved game ----

void MainScene::reset(bool) {}

void MainScene::saveGame() {}

void MainScene::savePieces() {}

void MainScene::saveScore() {}

void MainScene::loadScore() {}

void MainScene::saveNumberList() {}

void MainScene::populatePiecesFromSave() { hasFlip = false; }

void MainScene::nullCurrentSave() {}

// ---- Flip ----

void MainScene::flipAllPieces() {}

} // namespace tessolin
