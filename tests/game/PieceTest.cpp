// The piece on its own: where a drop snaps, which presses grab it, how a restored piece stands, the flip,
// its colours, and what game over does to pieces still sliding.
#include "Board.h"
#include "Frames.h"
#include "GameFixture.h"
#include "Pointer.h"
#include "TestScenes.h"

#include "app/Main.h"
#include "engine/QRW.h"
#include "engine/graphics/Graphiclist.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/Text.h"
#include "engine/tweens/MultiVarTween.h"
#include "game/Chunk.h"
#include "game/MainScene.h"
#include "game/Piece.h"
#include "game/PieceClear.h"
#include "platform/Headless.h"

using namespace gametest;
using quarrow::QRW;
using tessolin::Main;
using tessolin::MainScene;
using tessolin::Piece;

namespace {

class PieceTest : public GameFixture {};

// Board at scale 2: origin (81, 519), cells of 180, right edge 1161, bottom 1599.
struct SnapCase {
    const char* name;
    // Picks the orientation. This decides which edge a piece may not start on: the last row for a
    // standing piece, the last column for a lying one.
    bool vertical;
    // Window coordinates of the piece's corner, written straight into x and y before snapToGrid.
    double dropX, dropY;
    bool placed;
    // Ignored when placed is false; those cases give 0, 0.
    double snappedX, snappedY; // where a placed piece lands
};

// Worked example at scale 2: "just right of a cell" drops at x 451, which is 81 + 2 × 180 + 10.
// The remainder of 10 is under half a cell (90), so the piece stays in column 2 at x 441. At a
// remainder of exactly 90 it moves on to column 3 (621) and row 2 (879). The edge cases take the
// piece's centre to lie 2 + 88 = 90 px right of and below its corner, so a dropX of -9 puts the
// centre on the board's left edge at 81. One pixel less returns the piece.
TEST_F(PieceTest, ADropSnapsToTheNearestCellsInsideTheBoardOrReturns) {
    // A rejected case leaves the piece at its creation point (500, 1700). That is why only the
    // placed cases give snapped coordinates.
    const SnapCase cases[] = {
        {"just right of a cell", true, 81 + 360 + 10, 519 + 180 + 10, true, 441, 699},
        {"exactly half a cell goes right and down", true, 81 + 360 + 90, 519 + 180 + 90, true, 621, 879},
        {"just under half a cell stays", true, 81 + 360 + 89, 519 + 180 + 89, true, 441, 699},
        {"left of the board: the negative remainder rounds onto it", true, 81 - 60, 519 + 10, true, 81, 519},
        {"a vertical piece never starts in the last row", true, 81 + 10, 519 + 4 * 180 + 100, true, 81, 519 + 4 * 180},
        {"a horizontal piece never starts in the last column", false, 81 + 5 * 180, 519 + 10, true, 81 + 4 * 180, 519},
        {"centre on the board's left edge counts", true, 81 - 2 - 88, 519 + 10, true, 81, 519},
        {"centre just off the left edge returns", true, 81 - 2 - 88 - 1, 519 + 10, false, 0, 0},
        {"centre below the board returns", false, 81 + 10, 1599 - 2 - 88 + 1, false, 0, 0},
        {"no overlap with the board returns", true, 81 + 10, 1599 + 50, false, 0, 0},
    };
    // The wait lets the dealt pieces finish their slide-in, so that only the test's own piece
    // moves afterwards.
    auto scene = startGame();
    wait(0.6);
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made well off the board at (500, 1700), so a rejected drop has a recognisable place to
        // return to.
        auto piece = Piece::create(500, 1700, c.vertical, 1, 2);
        scene->add(piece);
        // A created piece appears 200 px to the side and slides in. The wait lets it reach (500,
        // 1700) before the drop.
        wait(0.6);
        // Cleared so that count("returnPiece") sees only this case's drop.
        sounds.clear();
        // A placement lowers flipCountdown by exactly one, and a return leaves it unchanged.
        int countdown = scene->flipCountdown;
        piece->x = c.dropX;
        piece->y = c.dropY;
        // Called directly instead of through a pointer release, so the exact fractional drop
        // position reaches the snap.
        piece->snapToGrid();
        // Long enough for the 0.1 s slide into the cells or back to the start.
        wait(0.15);
        if (c.placed) {
            EXPECT_EQ(piece->x, c.snappedX);
            EXPECT_EQ(piece->y, c.snappedY);
            EXPECT_TRUE(piece->hasBeenPlayed);
            EXPECT_EQ(scene->flipCountdown, countdown - 1);
            EXPECT_EQ(count("returnPiece"), 0);
        } else {
            EXPECT_EQ(piece->x, 500);
            EXPECT_EQ(piece->y, 1700);
            EXPECT_FALSE(piece->hasBeenPlayed);
            EXPECT_EQ(scene->flipCountdown, countdown);
            EXPECT_EQ(count("returnPiece"), 1);
        }
        // Each case removes its piece, and the step below lets the removal take effect. Without
        // this, an earlier landing would occupy cells that a later case drops on (several land at
        // (81, 519)), and that drop would return.
        piece->explodeOnRemoval = false;
        scene->remove(piece);
        step();
    }
}

// The landing tables show the clamp. A lying piece spans two columns, so a drop near column 5
// lands in column 4. A standing piece spans two rows, so a drop near row 5 lands in row 4.
TEST_F(PieceTest, AFractionalDropLandsOnAWholeCellInsideTheBoardOnEveryColumnAndRow) {
    // Fractions of a pixel up and left of a cell's corner, as a piece grabbed while it slides in has them:
    // each rounds to that cell, and the drop is accepted on every cell (the piece's centre stays on the
    // board). At -21.383237216121756 from column 5 (x 959.6167627838782) a lying piece once landed at
    // column 4.9999999999999991, half off the board.
    const double offsets[] = {-89.6167627838782, -21.383237216121756, -12.34, -0.3832372161218};
    struct Orientation {
        bool vertical;
        // Indexed by the column the drop is aimed at; the value is the column it must land in.
        int landingColumn[6]; // for a drop near each column
        int landingRow[6];    // for a drop near each row
    };
    const Orientation orientations[] = {
        {false, {0, 1, 2, 3, 4, 4}, {0, 1, 2, 3, 4, 5}},
        {true, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 4}},
    };
    auto scene = startGame<UndrawnScene>();
    wait(0.6);
    // 2 orientations × 6 columns × 6 rows × 4 offsets give 288 drops.
    for (const Orientation& o : orientations)
        for (int column = 0; column < 6; ++column)
            for (int row = 0; row < 6; ++row)
                for (double offset : offsets) {
                    SCOPED_TRACE(::testing::Message() << (o.vertical ? "standing" : "lying") << " at " << offset
                                                      << " from column " << column << ", row " << row);
                    auto piece = Piece::create(500, 1700, o.vertical, 1, 2);
                    scene->add(piece);
                    // Only one step: the piece has just been created and is still sliding in, as
                    // in the case the fractional offsets imitate.
                    step();
                    piece->x = cellX(*scene, column) + offset;
                    piece->y = cellY(*scene, row) + offset;
                    piece->snapToGrid();
                    wait(0.15);
                    // ASSERT rather than EXPECT: every drop here keeps the centre on the board, so
                    // a return means the following position checks are meaningless.
                    ASSERT_TRUE(piece->hasBeenPlayed);
                    EXPECT_EQ(piece->x, cellX(*scene, o.landingColumn[column]));
                    EXPECT_EQ(piece->y, cellY(*scene, o.landingRow[row]));
                    piece->explodeOnRemoval = false;
                    scene->remove(piece);
                    step();
                }
}

TEST_F(PieceTest, APressGrabsOnlyStrictlyInsideTheGrabZone) {
    auto scene = startGame();
    wait(0.6);
    std::shared_ptr<Piece> piece = scene->vPiece; // box 176 × 356 at (861, 1633)
    // The grab zone reaches 65 px beyond each side of the piece's box. These two values are its
    // exact borders.
    double left = piece->x - 65, right = piece->x + piece->width + 65;
    // The zone's bottom (250 below the piece) lies beyond the window, so only its sides and top are probed.
    double top = piece->y, bottom = piece->y + piece->height + 250;
    struct Press {
        const char* where;
        double x, y;
        bool grabs;
    };
    // Each border appears twice, on it and 1 px inside. The border itself must not grab, so all
    // bounds are strict.
    const Press presses[] = {
        {"on the left border", left, top + 50, false},       {"1 inside the left border", left + 1, top + 50, true},
        {"on the right border", right, top + 50, false},     {"1 inside the right border", right - 1, top + 50, true},
        {"on the top edge", piece->x + 50, top, false},      {"1 below the top edge", piece->x + 50, top + 1, true},
        {"above the piece", piece->x + 50, top - 20, false},  {"well below the piece", piece->x + 50, bottom - 60, true},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.where);
        mouseDown(press.x, press.y);
        // The press is handled on the next frame, so selection is checked after one step.
        step();
        EXPECT_EQ(piece->isSelected, press.grabs);
        EXPECT_EQ(scene->isHoldingPiece, press.grabs);
        // A second step before reading the layer. A grabbed piece is expected on selectedLayer, an
        // ungrabbed one on dragLayer.
        step();
        EXPECT_EQ(piece->get_layer(), press.grabs ? Piece::selectedLayer : Piece::dragLayer) << "while held";
        // Let go where it was picked up: the piece goes back to its deal position.
        mouseUp(press.x, press.y);
        step();
        // Covers the slide back after the release.
        wait(0.15);
        EXPECT_FALSE(piece->isSelected);
        EXPECT_FALSE(scene->isHoldingPiece);
        // 861 is the vertical piece's deal x, so every press, grabbing or not, ends with the piece
        // back where it was dealt.
        EXPECT_EQ(piece->x, 861);
    }
}

TEST_F(PieceTest, APieceGrabbedWhileSlidingInIsDroppedWhereThePlayerLetsGo) {
    // How many frames the piece is held at the release point before letting go. The drop must land
    // the same way after 1, 10 or 20 frames.
    for (int heldFrames : {1, 10, 20}) {
        SCOPED_TRACE(heldFrames);
        // Each iteration starts a new game, so statics from the previous one are reset first.
        resetStatics();
        auto scene = startGame<UndrawnScene>();
        // Only 5 frames in, so the deal slide is still running when the press comes.
        step(5);
        std::shared_ptr<Piece> piece = scene->vPiece;
        ASSERT_TRUE(piece->posTween->active) << "still sliding in";
        mouseDown(piece->x + piece->width / 2.0, piece->y + piece->height / 2.0);
        step();
        ASSERT_TRUE(piece->isSelected);
        // mouseOffsetX is read from the piece after the grab. Adding it to the cell's corner puts
        // the piece's corner exactly on cell (2, 3) once the piece follows the pointer.
        double releaseX = cellX(*scene, 2) + piece->mouseOffsetX;
        double releaseY = cellY(*scene, 3) + piece->mouseOffsetY;
        mouseMove(releaseX, releaseY);
        step(heldFrames);
        // Even while the slide-in tween is still active, the dragged piece follows the pointer
        // rather than the tween.
        EXPECT_EQ(piece->x, cellX(*scene, 2)) << "the piece follows the pointer";
        sounds.clear();
        mouseUp(releaseX, releaseY);
        step();
        wait(0.2);
        EXPECT_TRUE(piece->hasBeenPlayed);
        EXPECT_EQ(piece->x, cellX(*scene, 2));
        EXPECT_EQ(piece->y, cellY(*scene, 3));
        // 4 is the count expected after this fresh game's single placement.
        EXPECT_EQ(scene->flipCountdown, 4);
        EXPECT_EQ(count("returnPiece"), 0);
    }
}

TEST_F(PieceTest, ARestoredPieceStandsWhereItWasSavedAndIsPlayedAfterItsFirstTweenUpdate) {
    auto scene = startGame();
    auto piece = place(*scene, 2, 2, true, 3, 4);
    // place() makes the piece at the usual deal offset, 200 to the right of its target.
    EXPECT_EQ(piece->x, cellX(*scene, 2) + 200) << "made like any other piece";
    step();
    // A single step is enough for the first tween update to put it straight into its cell.
    EXPECT_EQ(piece->x, cellX(*scene, 2)) << "no slide";
    EXPECT_EQ(piece->y, cellY(*scene, 2));
    EXPECT_TRUE(piece->firstChunk->played);
    EXPECT_TRUE(piece->secondChunk->played);
    // The second cell of a standing piece is one row below its first.
    EXPECT_EQ(piece->secondChunk->y, cellY(*scene, 3));
}

TEST_F(PieceTest, AFlipSwapsTheNumbersWithTheAnimationAndStopsAShakeAtOnce) {
    auto scene = startGame();
    auto piece = place(*scene, 0, 0, false, 3, 8);
    step();
    // The shake is started and run for 5 frames, so it is in progress when the flip comes.
    piece->shake();
    step(5);
    // As if the last jitter had moved the drawing by (3, 2).
    piece->prevShakeX = 3;
    piece->prevShakeY = 2;
    // The numbers swap at once, while the digit images stay hidden until the flip strip has
    // played.
    piece->flip();
    EXPECT_EQ(piece->firstNumber, 8);
    EXPECT_EQ(piece->secondNumber, 3);
    EXPECT_EQ(piece->firstChunk->value, 8);
    EXPECT_EQ(piece->firstChunkValueImg->get_text(), "8");
    EXPECT_EQ(piece->secondChunkValueImg->get_text(), "3");
    EXPECT_FALSE(piece->firstChunkValueImg->get_visible()) << "hidden while the strip turns";
    EXPECT_EQ(piece->shakeTime, 0);
    // After one frame the drawing sits at offset 0. prevShakeX and prevShakeY must not be
    // subtracted from the new graphic.
    step();
    EXPECT_EQ(piece->get_graphic()->get_x(), 0) << "no leftover shake offset on the new drawing";
    EXPECT_EQ(piece->get_graphic()->get_y(), 0);
    // Waits for the flip strip's 11 / 45 s, about 0.244 s, plus 0.05 s of margin.
    wait(11 / 45.0 + 0.05);
    EXPECT_TRUE(piece->firstChunkValueImg->get_visible()) << "shown again when the flip strip ends";
    EXPECT_TRUE(piece->shineAnimation->get_visible());
    EXPECT_EQ(piece->bg->get_frame(), 0);
}

// The table follows this rule. An unmatched piece has its background in the number colour and its
// digits in bg (palette 0) or numberShadow (palette 7). A matched cell's digit takes the
// highlight. A fully matched piece takes highlight as background and highlightShadow as shadow,
// with its digits in bg.
TEST_F(PieceTest, ColoursFollowTheMatchAndThePalette) {
    struct Case {
        int palette;
        bool firstMatched, secondMatched, pieceMatched;
        int bg, shadow, first, second;
    };
    // Palette 0: bg 0x371536, number 0xb78c86, highlight 0xffd4fa, numberShadow 0x8f537d,
    // highlightShadow 0xca9ccd. Palette 7 (light): bg 0xbdcde6, number 0x99bdd5, highlight 0xd0e9e7,
    // numberShadow 0x5e94c8, highlightShadow 0x8ad0e8.
    const Case cases[] = {
        {0, false, false, false, 0xb78c86, 0x8f537d, 0x371536, 0x371536},
        {0, true, false, false, 0xb78c86, 0x8f537d, 0xffd4fa, 0x371536},
        {0, false, true, false, 0xb78c86, 0x8f537d, 0x371536, 0xffd4fa},
        {0, true, true, false, 0xb78c86, 0x8f537d, 0xffd4fa, 0x371536}, // not yet recounted: first wins
        {0, true, true, true, 0xffd4fa, 0xca9ccd, 0x371536, 0x371536},
        {7, false, false, false, 0x99bdd5, 0x5e94c8, 0x5e94c8, 0x5e94c8},
        {7, false, true, false, 0x99bdd5, 0x5e94c8, 0x5e94c8, 0xd0e9e7},
        {7, true, true, true, 0xd0e9e7, 0x8ad0e8, 0xbdcde6, 0xbdcde6},
    };
    auto scene = startGame();
    // A lying piece is used because, at scale 2, only horizontal pieces carry sixPlusExtraBg,
    // which must follow the background colour.
    auto piece = place(*scene, 4, 4, false, 2, 2);
    step();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "palette " << c.palette << " " << c.firstMatched << c.secondMatched
                                          << c.pieceMatched);
        Main::palette = c.palette;
        // The palette is global. updatePalette must run before handleTinting reads the new
        // colours.
        Main::updatePalette();
        piece->firstChunk->matched = c.firstMatched;
        piece->secondChunk->matched = c.secondMatched;
        // The flags are set by hand rather than by updateBoard. This allows states such as both
        // cells matched without pieceMatched, which the row marked "first wins" checks.
        piece->pieceMatched = c.pieceMatched;
        piece->handleTinting();
        EXPECT_EQ(piece->bg->get_color(), c.bg);
        EXPECT_EQ(piece->bg_shadow->get_color(), c.shadow);
        EXPECT_EQ(piece->firstChunkValueImg->get_color(), c.first);
        EXPECT_EQ(piece->secondChunkValueImg->get_color(), c.second);
        // The shine keeps one colour in every palette and every match state.
        EXPECT_EQ(piece->shineAnimation->get_color(), 0xffffde);
        ASSERT_NE(piece->sixPlusExtraBg, nullptr) << "horizontal pieces at scale 2 have the extra background";
        EXPECT_EQ(piece->sixPlusExtraBg->get_color(), c.bg);
    }
}

TEST_F(PieceTest, GameOverRemovesAPieceStillSlidingInSilentlyAndHidesTheOther) {
    auto scene = startGame();
    wait(0.6);
    // A fresh vertical piece slides in; the horizontal one rests.
    std::shared_ptr<Piece> sliding = Piece::create(861, 1633, true, 4, 5);
    scene->add(sliding);
    step();
    ASSERT_TRUE(sliding->posTween->active);
    std::shared_ptr<Piece> resting = scene->hPiece;
    // Set directly; the reaction happens on the next step.
    scene->gameIsOver = true;
    step();
    EXPECT_EQ(sliding->get_scene(), nullptr);
    // currentCombo stays 0 and no PieceClear exists. The sliding piece is dropped without scoring
    // or a clearing effect.
    EXPECT_EQ(scene->currentCombo, 0) << "no combo";
    std::vector<tessolin::PieceClear*> effects;
    EXPECT_TRUE(scene->getClass(effects).empty()) << "no clearing effect";
    EXPECT_NE(resting->get_scene(), nullptr);
    // The resting piece stays in the scene but is hidden.
    EXPECT_FALSE(resting->visible);
}

TEST_F(PieceTest, AClearingEffectCoversThePiecesCells) {
    auto scene = startGame();
    // Sizes are compared in units of the current cell size rather than fixed pixels.
    int c = Main::cellSize();
    auto vertical = std::make_shared<tessolin::PieceClear>(81, 519, true, false, false);
    auto horizontal = std::make_shared<tessolin::PieceClear>(81, 699, false, false, false);
    EXPECT_EQ(vertical->width, c);
    EXPECT_EQ(vertical->height, 2 * c);
    EXPECT_EQ(vertical->sprite->angle, 0);
    EXPECT_EQ(horizontal->width, 2 * c);
    EXPECT_EQ(horizontal->height, c);
    EXPECT_EQ(horizontal->sprite->angle, 90) << "the upright strip turned a quarter";
    EXPECT_EQ(horizontal->sprite->get_y(), c) << "and moved down onto the cells";
    // One more than the layer -y that a landed piece at that y gets (-699 here).
    EXPECT_EQ(horizontal->get_layer(), 1 - 699);
}

TEST_F(PieceTest, EveryClearDrawsItsDirectionFromTheSeededGenerator) {
    auto scene = startGame();
    QRW::set_randomSeed(99);
    // One draw with seed 99 gives the seed value a single draw leaves behind.
    QRW::rand(2);
    int afterOneDraw = QRW::_seed;
    QRW::set_randomSeed(99);
    tessolin::PieceClear lone(81, 519, true, true, true);
    // Constructing the effect makes exactly one draw, even though its strip has only one frame.
    EXPECT_EQ(QRW::_seed, afterOneDraw) << "drawn even when the strip has one frame";
    EXPECT_FALSE(lone.sprite->complete);
}

} // namespace
