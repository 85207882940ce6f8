// What a cleared piece leaves behind: an effect entity put where the piece stood, which plays the clear
// strip, bursts into sparkles and removes itself. The one made for the tapped piece also moves the game
// on: it recounts the board when added and scores the chain when it ends.
#pragma once

#include "engine/Entity.h"

#include <memory>

namespace quarrow {
class Spritemap;
}

namespace tessolin {

/// The short-lived effect a cleared piece leaves where it stood: the clear strip plays over its two
/// cells, then the cells burst into sparkles and the effect goes. The effect of the tapped piece also
/// drives the board: it recounts the board when added and scores the chain when it ends.
class PieceClear : public quarrow::Entity {
public:
    /// An effect over the piece at (x, y) of that orientation; shouldUpdateBoard for the tapped piece,
    /// singleCleared when the cleared piece found no matched neighbour.
    PieceClear(double x, double y, bool isVertical, bool shouldUpdateBoard, bool singleCleared);

    /// The clear strip, also the entity's graphic.
    std::shared_ptr<quarrow::Spritemap> sprite;
    /// Made for the tapped piece: recount when added, score at the end.
    bool shouldUpdateBoard = false;
    /// The cleared piece found no matched neighbour.
    bool singleCleared = false;
    /// With shouldUpdateBoard, the end scores the chain, with a lone piece's sound; off once the game has
    /// ended, having scored it.
    bool scoresChain = true;

    void added() override;
    void update() override;
    /// Draws the strip's shadow 4 pixels lower, then the strip, then the entity's own drawing.
    void render() override;
};

} // namespace tessolin
