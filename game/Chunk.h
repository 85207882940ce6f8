// One numbered cell of a piece on the board. A piece makes its two chunks when it is added and moves
// them with it; once played, each chunk looks for an edge-adjacent chunk of another played piece whose
// number differs by one when the board recounts, and the recount marks the pieces whose two chunks both
// matched as ones that may be cleared.
#pragma once

#include "engine/Entity.h"
#include "engine/Graphic.h"

#include <memory>

namespace tessolin {

class Piece;

/// One numbered cell of a piece: an invisible entity of type "chunk" covering exactly one board cell,
/// which answers whether an edge-adjacent cell of another placed piece differs from it by one.
class Chunk : public quarrow::Entity {
public:
    /// A cell at (x, y) holding value, belonging to owner (not owned; the owner outlives its cells).
    Chunk(double x, double y, int value, Piece* owner);

    /// The cell's number, 1 to 9.
    int value;
    /// Result of the last neighbour test.
    bool matched = false;
    /// The piece the cell belongs to.
    Piece* owner;
    /// The owner lies on the board; set once when it lands.
    bool played = false;
    /// The cell's graphic: none, so it draws nothing.
    std::shared_ptr<quarrow::Graphic> image;

    /// Matched when a cell one step right, left, below or above belongs to another piece, both are
    /// played and the numbers differ by exactly one; stores and returns the result.
    virtual bool checkNeighbors();
    void update() override {}
};

} // namespace tessolin
