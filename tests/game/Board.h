// The board of the game under test: where its cells lie, and pieces put on them as a restored game
// puts them.
#pragma once

#include "game/MainScene.h"
#include "game/Piece.h"

#include <memory>

namespace gametest {

/// The top-left corner of a board cell.
inline double cellX(const tessolin::MainScene& scene, int column) {
    return scene.gridOriginX + column * scene.cellWidth;
}
inline double cellY(const tessolin::MainScene& scene, int row) { return scene.gridOriginY + row * scene.cellHeight; }

/// Puts a played piece on a cell, as a restored game does; it stands there from the next frame on.
inline std::shared_ptr<tessolin::Piece> place(tessolin::MainScene& scene, int column, int row, bool vertical,
                                              int first, int second) {
    auto piece = tessolin::Piece::create(cellX(scene, column), cellY(scene, row), vertical, first, second);
    piece->hasBeenPlayed = true;
    scene.add(piece);
    return piece;
}

/// Fills the board with pieces that neither match nor leave a free pair; the next evaluation ends the
/// game.
inline void fillWithoutMatches(tessolin::MainScene& scene) {
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 6; column += 2)
            place(scene, column, row, false, 1, 5);
}

} // namespace gametest
