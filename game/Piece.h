// The domino the player moves. A piece is dealt below the board and slides in, follows the pointer
// while dragged, and on release either snaps onto two free cells (its chunks then test their
// neighbours) or returns to where it was dealt. A played piece whose two cells are matched may be
// tapped away, taking its matched neighbours with it through PieceClear.
#pragma once

#include "engine/Entity.h"

#include <memory>

namespace quarrow {
class Graphiclist;
class MultiVarTween;
class NumTween;
class Spritemap;
class Text;
} // namespace quarrow

namespace platform {
class Event;
}

namespace tessolin {

class Chunk;
class MainScene;

/// The two-cell number domino: an entity of type "piece" that is dealt below the board, dragged onto it,
/// snaps to the cells or returns, and once played can be tapped away when both its cells are matched,
/// pulling every touching matched piece along. Made through create, which also starts its slide-in.
class Piece : public quarrow::Entity {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    /// The layer of a dealt, unplayed piece.
    static constexpr int dragLayer = -10000000;
    /// The layer of the piece being dragged (drawn over everything).
    static constexpr int selectedLayer = -10000001;

    /// A piece dealt at (x, y), standing 200 pixels off to the side and sliding in over 0.5 s.
    static std::shared_ptr<Piece> create(double x, double y, bool isVertical, int firstNumber, int secondNumber);
    /// Use create.
    Piece(Passkey, double x, double y, bool isVertical, int firstNumber, int secondNumber);
    ~Piece() override;

    /// Both cells are matched; written by the board's recount.
    bool pieceMatched = false;
    /// The piece is being dragged.
    bool isSelected = false;
    /// Cells stacked (true) or side by side (false).
    bool isVertical;
    /// The piece lies on the board.
    bool hasBeenPlayed = false;
    /// Number of the top or left cell.
    int firstNumber;
    /// Number of the bottom or right cell.
    int secondNumber;
    /// Pointer minus position at the grab, x.
    double mouseOffsetX = 0;
    /// Pointer minus position at the grab, y.
    double mouseOffsetY = 0;
    /// Where the piece was dealt, x.
    double startX;
    /// Where the piece was dealt, y.
    double startY;
    /// Cell width.
    int chunkWidth;
    /// Cell height.
    int chunkHeight;
    /// The top or left cell (made when added).
    std::shared_ptr<Chunk> firstChunk;
    /// The bottom or right cell.
    std::shared_ptr<Chunk> secondChunk;
    /// Moves the piece for the slide-in, the snap and the return.
    std::shared_ptr<quarrow::MultiVarTween> posTween;
    /// The piece's drawing.
    std::shared_ptr<quarrow::Graphiclist> graphicList;
    /// The background strip.
    std::shared_ptr<quarrow::Spritemap> bg;
    /// The top or left number.
    std::shared_ptr<quarrow::Text> firstChunkValueImg;
    /// The bottom or right number.
    std::shared_ptr<quarrow::Text> secondChunkValueImg;
    /// The shine played over matched pieces.
    std::shared_ptr<quarrow::Spritemap> shineAnimation;
    /// The background again, lower, as a shadow.
    std::shared_ptr<quarrow::Spritemap> bg_shadow;
    /// A second background over the first: horizontal pieces at scale 2 only.
    std::shared_ptr<quarrow::Spritemap> sixPlusExtraBg;
    /// Shake offset now added to the drawing, x.
    int prevShakeX = 0;
    /// Shake offset now added to the drawing, y.
    int prevShakeY = 0;
    /// Seconds of shaking left.
    double shakeTime = 0;
    /// Current shake magnitude.
    int shakeMagnitude = 0;
    /// The magnitude's fall from 5 to 0.
    std::shared_ptr<quarrow::NumTween> magnitudeTween;
    /// The player tapped this piece.
    bool wasClickedForRemoval = false;
    /// Its removal counts for the combo and leaves a clearing effect.
    bool explodeOnRemoval = true;
    /// A drop was accepted and the piece is sliding into its cells: it can't be grabbed again.
    bool isCommitted = false;
    /// Where a committed piece lands.
    double landingX = 0;
    double landingY = 0;
    /// Played, or committed and on its way to its cells: the game as stored has it on the board.
    bool isOnBoard() const { return hasBeenPlayed || isCommitted; }

    /// Played with both cells matched.
    virtual bool isMatched() const;
    /// Puts the cells on the piece's two board cells.
    virtual void updateChunkPositions();
    /// Grab, drag and release of an unplayed piece.
    virtual void handleDragging();
    /// On release: snaps to the nearest cells when the drop is legal, else returns to the deal position.
    virtual void snapToGrid();
    /// Lets go of the piece and sends it back to where it was dealt, as after a rejected drop.
    virtual void returnToStart();
    /// Swaps the two numbers with the flip animation.
    virtual void flip();
    /// End of any position tween: a piece that came to rest on the board is played.
    virtual void posTweenFinished(platform::Event& event);
    /// Builds every graphic afresh; returns the list to show.
    virtual std::shared_ptr<quarrow::Graphiclist> setupGraphic();
    /// Colours the graphics from the current palette.
    virtual void handleTinting();
    /// The shine ended: back to its transparent resting frame.
    virtual void shineAnimationEnd();
    /// The flip animation ended: the numbers and the shine show again.
    virtual void flipEnd();
    /// Starts a shake of 3, 3.2 or 3.5 seconds.
    virtual void shake();
    /// One frame of the shake's jitter.
    virtual void updateShake();

    void update() override;
    void added() override;
    void removed() override;

    /// The game scene the piece is in; null outside one.
    MainScene* mainScene() const;
};

} // namespace tessolin
