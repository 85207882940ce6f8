// Playing through the mouse: dealing from the seeded deck, dragging pieces onto the board or back,
// tapping matched pieces away in chains, and the score those chains bring.
#include "Board.h"
#include "Frames.h"
#include "GameFixture.h"
#include "Pointer.h"
#include "SoundRecorder.h"
#include "StoredGame.h"

#include "app/Main.h"
#include "engine/QRW.h"
#include "engine/graphics/Text.h"
#include "game/Chunk.h"
#include "game/MainScene.h"
#include "game/Piece.h"
#include "game/PieceClear.h"

#include <algorithm>

using namespace gametest;
using quarrow::QRW;
using tessolin::Main;
using tessolin::MainScene;
using tessolin::Piece;

namespace {

// Adds placedPieces on top of GameFixture.
class PlayTest : public GameFixture {
protected:
    /// Every piece of the scene that lies on the board.
    static std::vector<Piece*> placedPieces(const MainScene& scene) {
        std::vector<Piece*> all;
        scene.getClass(all);
        // Dealt pieces still waiting beside the board are dropped from the list. Only those with
        // hasBeenPlayed count as on the board.
        std::erase_if(all, [](Piece* p) { return !p->hasBeenPlayed; });
        return all;
    }
};

// Worked example: the vertical piece takes deck[31] = 2 and deck[30] = 4, then the horizontal
// piece takes deck[29] = 7 and deck[28] = 1. The first 28 numbers remain in numberList.
TEST_F(PlayTest, TheFirstDealComesFromTheEndOfTheSeededDeck) {
    // The 32 numbers (2 to 8 four times, then 1, 9, 1, 9) shuffled by seed 1234's draws.
    const std::vector<int> deck = {3, 5, 9, 6, 6, 4, 3, 7, 8, 2, 2, 4, 4, 6, 2, 5,
                                   6, 5, 8, 3, 8, 7, 1, 8, 5, 3, 7, 9, 1, 7, 4, 2};

    auto scene = startGame();
    ASSERT_NE(scene->vPiece, nullptr);
    ASSERT_NE(scene->hPiece, nullptr);
    EXPECT_EQ(scene->vPiece->firstNumber, 2) << "the first cell gets the last number";
    EXPECT_EQ(scene->vPiece->secondNumber, 4);
    EXPECT_EQ(scene->hPiece->firstNumber, 7) << "the vertical piece is dealt first";
    EXPECT_EQ(scene->hPiece->secondNumber, 1);
    EXPECT_EQ(scene->numberList, std::vector<int>(deck.begin(), deck.begin() + 28));
    EXPECT_TRUE(scene->vPiece->isVertical);
    EXPECT_FALSE(scene->hPiece->isVertical);
    EXPECT_EQ(count("setPiece"), 0) << "the first deal of a game is silent";

    // The four dealt numbers are put back with the remaining list. Sorted, they must give the full
    // 32-number deck: nothing is lost or duplicated.
    std::vector<int> dealt = scene->numberList;
    for (int n : {scene->vPiece->firstNumber, scene->vPiece->secondNumber, scene->hPiece->firstNumber,
                  scene->hPiece->secondNumber})
        dealt.push_back(n);
    std::sort(dealt.begin(), dealt.end());
    EXPECT_EQ(dealt, (std::vector<int>{1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5,
                                       6, 6, 6, 6, 7, 7, 7, 7, 8, 8, 8, 8, 9, 9}));
}

TEST_F(PlayTest, OfferedPiecesSlideInToTheirDealPositions) {
    auto scene = startGame();
    // Read before any step. The vertical piece starts 200 px right of its deal position and the
    // horizontal one 200 px left.
    EXPECT_EQ(scene->vPiece->x, 861 + 200) << "dealt 200 to the right";
    EXPECT_EQ(scene->hPiece->x, 205 - 200) << "dealt 200 to the left";
    wait(0.6);
    EXPECT_EQ(scene->vPiece->x, 861);
    EXPECT_EQ(scene->vPiece->y, 1633);
    EXPECT_EQ(scene->hPiece->x, 205);
    EXPECT_EQ(scene->hPiece->y, 1721);
    // Reaching its deal position does not mark a piece as played.
    EXPECT_FALSE(scene->vPiece->hasBeenPlayed) << "the deal position is off the board";
}

TEST_F(PlayTest, APieceDroppedOnFreeCellsSnapsLandsAndIsReplaced) {
    auto scene = startGame();
    wait(0.6);
    std::shared_ptr<Piece> piece = scene->vPiece;
    int countdown = scene->flipCountdown;
    int before = static_cast<int>(scene->numberList.size());
    // Dropped a little right of and below cell (2, 1): the remainders are under half a cell.
    double targetX = cellX(*scene, 2);
    double targetY = cellY(*scene, 1);
    // The remainders 30 and 40 are under half of a 180-pixel cell, so the snap keeps cell (2, 1).
    drag(*piece, targetX + 30, targetY + 40);
    EXPECT_EQ(scene->flipCountdown, countdown - 1) << "counted at the release";
    EXPECT_EQ(scene->vPiece, piece) << "not replaced before it lands";
    EXPECT_FALSE(piece->hasBeenPlayed);

    // The 0.1 s slide ends within this wait. Only then does the piece count as played and a
    // replacement get dealt.
    wait(0.15);
    EXPECT_TRUE(piece->hasBeenPlayed);
    EXPECT_EQ(piece->x, targetX);
    EXPECT_EQ(piece->y, targetY);
    // A landed piece's layer is minus its y.
    EXPECT_EQ(piece->get_layer(), -static_cast<int>(targetY));
    ASSERT_NE(scene->vPiece, piece) << "a new vertical piece is dealt the moment it lands";
    EXPECT_TRUE(scene->vPiece->isVertical);
    // The replacement piece takes two numbers from the list.
    EXPECT_EQ(static_cast<int>(scene->numberList.size()), before - 2);
    EXPECT_EQ(count("pieceSound"), 1);
    EXPECT_EQ(count("setPiece"), 1);
    auto pieceSound = std::find_if(sounds.begin(), sounds.end(), [](const SoundCall& c) { return c.sound == "pieceSound"; });
    // The landing sound plays at volume 1.5.
    EXPECT_EQ(pieceSound->volume, 1.5);
    EXPECT_EQ(count("returnPiece"), 0);
    EXPECT_TRUE(piece->firstChunk->played);
    EXPECT_TRUE(piece->secondChunk->played);
}

TEST_F(PlayTest, ADropOnOccupiedCellsOrOffTheBoardSlidesBackWithTheReturnSound) {
    auto scene = startGame();
    wait(0.6);
    // One piece is placed at cell (0, 0) first, so that cells (0, 0) and (0, 1) are occupied for
    // the drops below.
    drag(*scene->vPiece, cellX(*scene, 0), cellY(*scene, 0));
    wait(0.15);
    ASSERT_EQ(placedPieces(*scene).size(), 1u);
    int countdown = scene->flipCountdown;

    struct Drop {
        const char* what;
        double x, y;
    };
    // A standing piece at (0, 1) would cover (0, 1) and (0, 2). Its first cell collides with the
    // placed piece, so half an overlap is enough to reject.
    const Drop drops[] = {
        {"onto the placed piece", cellX(*scene, 0), cellY(*scene, 0)},
        {"half over it", cellX(*scene, 0), cellY(*scene, 1)},
        {"above the board", cellX(*scene, 2), scene->gridOriginY - 3.0 * scene->cellHeight},
        {"right of the board", scene->gridXMax + 40, cellY(*scene, 2)},
    };
    for (const Drop& drop : drops) {
        SCOPED_TRACE(drop.what);
        sounds.clear();
        std::shared_ptr<Piece> piece = scene->vPiece;
        // The deal position, saved before the drag, is where a rejected drop must end up.
        double startX = piece->startX;
        double startY = piece->startY;
        drag(*piece, drop.x, drop.y);
        EXPECT_EQ(count("returnPiece"), 1);
        wait(0.15);
        EXPECT_EQ(piece->x, startX);
        EXPECT_EQ(piece->y, startY);
        EXPECT_FALSE(piece->hasBeenPlayed);
        EXPECT_EQ(scene->vPiece, piece) << "nothing is dealt";
        EXPECT_EQ(scene->flipCountdown, countdown);
        EXPECT_EQ(count("setPiece"), 0);
    }
}

TEST_F(PlayTest, APlacedPieceCannotBeGrabbedAgainWhileItSlidesIntoItsCells) {
    auto scene = startGame();
    wait(0.6);
    std::shared_ptr<Piece> piece = scene->vPiece;
    int countdown = scene->flipCountdown;
    drag(*piece, cellX(*scene, 3), cellY(*scene, 3));
    // Still inside the 0.1 s slide: a second press and release on it.
    tap(piece->x + 20, piece->y + 20);
    wait(0.2);
    // The tap during the slide neither grabs the piece nor counts a second placement.
    EXPECT_EQ(scene->flipCountdown, countdown - 1) << "one placement, counted once";
    EXPECT_TRUE(piece->hasBeenPlayed);
    EXPECT_EQ(piece->x, cellX(*scene, 3));
}

TEST_F(PlayTest, OnlyTheVerticalPieceStaysSelectedWhenBothAre) {
    // The grab zones meet only while a piece slides across the other's (a return from far away).
    auto scene = startGame();
    wait(0.6);
    scene->vPiece->isSelected = true;
    scene->hPiece->isSelected = true;
    // With both flags set, updatePieces keeps only the vertical piece's.
    scene->updatePieces();
    EXPECT_TRUE(scene->vPiece->isSelected);
    EXPECT_FALSE(scene->hPiece->isSelected);
}

TEST_F(PlayTest, ATapOnAFullyMatchedPieceClearsItsWholeChainAndScoresTheSquare) {
    auto scene = startGame();
    // Three fully matched pieces in one edge-connected group, and a matched pair touching it only at a
    // corner: cells (column, row).
    auto v1 = place(*scene, 0, 0, true, 1, 5);  // (0,0) (0,1)
    auto v2 = place(*scene, 1, 0, true, 2, 6);  // (1,0) (1,1)
    auto h3 = place(*scene, 0, 2, false, 4, 7); // (0,2) (1,2)
    auto v4 = place(*scene, 2, 3, true, 8, 2);  // (2,3) (2,4): corner to (1,2)
    auto v5 = place(*scene, 3, 3, true, 9, 3);  // (3,3) (3,4)
    step(2);
    scene->updateBoard(false);
    // All five pieces are fully matched. Only the edge-connected group of v1, v2 and h3 forms the
    // chain.
    for (auto* piece : {v1.get(), v2.get(), h3.get(), v4.get(), v5.get()}) ASSERT_TRUE(piece->pieceMatched);
    int score = scene->score;
    sounds.clear();

    tap(v1->x + 30, v1->y + 30);
    EXPECT_EQ(v1->get_scene(), nullptr) << "the tapped piece and its chain leave in the same frame";
    EXPECT_EQ(v2->get_scene(), nullptr);
    EXPECT_EQ(h3->get_scene(), nullptr);
    EXPECT_NE(v4->get_scene(), nullptr) << "corner contact does not connect";
    EXPECT_NE(v5->get_scene(), nullptr);
    // Three pieces in the chain give a combo of 3, and the score below rises by 3² = 9.
    EXPECT_EQ(scene->currentCombo, 3);
    EXPECT_EQ(count("setPiece"), 1);
    step();
    EXPECT_EQ(scene->comboList, std::vector<int>{3}) << "queued by the next frame";
    EXPECT_EQ(count("clearPiece"), 3) << "each clearing effect restarts the clear sound";
    std::vector<tessolin::PieceClear*> effects;
    scene->getClass(effects);
    ASSERT_EQ(effects.size(), 3u);
    // Exactly one of the three effects carries shouldUpdateBoard, so the board is re-evaluated
    // once per chain.
    EXPECT_EQ(std::count_if(effects.begin(), effects.end(), [](auto* e) { return e->shouldUpdateBoard; }), 1);

    // The points arrive when the tapped piece's 16-frame strip at 19 frames a second ends.
    int frames = 0;
    // Capped at 120 frames (2 s at 60 frames a second), so a score that never arrives fails
    // instead of looping.
    while (scene->score == score && frames < 120) {
        step();
        ++frames;
    }
    EXPECT_EQ(scene->score, score + 9);
    // 16 / 19 s is about 0.84 s, or about 50 frames.
    EXPECT_NEAR(frames / 60.0, 16 / 19.0, 0.05);
    EXPECT_EQ(scene->comboText->get_text(), "3 combo\n+9");
    EXPECT_EQ(scene->scoreText->get_alpha(), 0) << "the combo replaces the score";
    EXPECT_EQ(scene->comboText->get_alpha(), 1);
    EXPECT_EQ(count("clearPieceFinish"), 1);
    EXPECT_GT(v4->shakeTime, 0) << "every placed piece shakes after a chain";
    EXPECT_GT(v5->shakeTime, 0);
    EXPECT_TRUE(v4->pieceMatched) << "the pair was never part of the chain";

    // Long enough for the combo text to hand back to the score and for all clearing effects to
    // finish.
    wait(2.8);
    EXPECT_EQ(scene->scoreText->get_alpha(), 1) << "the score shows again after the combo";
    EXPECT_EQ(scene->comboText->get_alpha(), 0);
    std::vector<tessolin::PieceClear*> left;
    EXPECT_TRUE(scene->getClass(left).empty());
}

TEST_F(PlayTest, ALoneClearScoresOneAfterItsOneFrameStrip) {
    auto scene = startGame();
    // 4 over 5 and 6 over 7 match, so p is fully matched and forms a chain of one.
    auto p = place(*scene, 0, 0, false, 4, 6); // (0,0) (1,0): both cells matched below
    auto q = place(*scene, 0, 1, true, 5, 9);  // 5 under 4; 9 alone
    auto r = place(*scene, 1, 1, true, 7, 1);  // 7 under 6; 1 beside 9 does not match
    step(2);
    scene->updateBoard(false);
    ASSERT_TRUE(p->pieceMatched);
    ASSERT_FALSE(q->pieceMatched);
    ASSERT_TRUE(q->firstChunk->matched);
    int score = scene->score;
    sounds.clear();

    tap(p->x + 10, p->y + 10);
    EXPECT_EQ(p->get_scene(), nullptr);
    EXPECT_NE(q->get_scene(), nullptr) << "half-matched neighbours stay";
    EXPECT_NE(r->get_scene(), nullptr);
    // Covers the lone piece's one-frame strip. Its points are 1² = 1.
    wait(0.1);
    EXPECT_EQ(scene->score, score + 1);
    EXPECT_EQ(count("clearPieceFinishSmall"), 1);
    EXPECT_EQ(count("clearPieceFinish"), 0);
    EXPECT_EQ(scene->scoreText->get_alpha(), 1) << "no combo display for a lone piece";
    // Unlike a chain of three, a lone clear makes no placed piece shake.
    EXPECT_EQ(q->shakeTime, 0);
    EXPECT_FALSE(q->firstChunk->matched) << "the board was re-evaluated after the clear";
    EXPECT_FALSE(r->firstChunk->matched);
}

TEST_F(PlayTest, ATapOnAPieceThatIsNotFullyMatchedDoesNothing) {
    auto scene = startGame();
    auto q = place(*scene, 0, 0, true, 5, 9);
    auto p = place(*scene, 1, 0, true, 4, 1);
    step(2);
    scene->updateBoard(false);
    // q's 5 matches p's 4 beside it, but q is not fully matched, so tapping it must neither clear
    // it nor queue a combo.
    ASSERT_TRUE(q->firstChunk->matched);
    tap(q->x + 10, q->y + 10);
    step();
    EXPECT_NE(q->get_scene(), nullptr);
    EXPECT_EQ(scene->comboList, std::vector<int>{});
}

// ---- Matching ----

struct Placed {
    // Same meaning as the arguments of place(): the cell of the first number, the orientation, and
    // the two numbers.
    int column, row;
    bool vertical;
    int first, second;
};

struct MatchCase {
    const char* name;
    std::vector<Placed> pieces;
    // Indexed like pieces; the piece's expected pieceMatched is the AND of the pair.
    std::vector<std::pair<bool, bool>> matched; // per piece: first cell, second cell
};

// Googletest prints a failing parameter with this, so only the case's name is shown.
void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.name;
}

class MatchTest : public GameFixture, public ::testing::WithParamInterface<MatchCase> {};

// The cases show the rule. Numbers match only across an edge (not a corner), only between
// different pieces, and only when they differ by exactly 1. 9 beside 1 does not match, and neither
// do equal numbers or a gap of two.
TEST_P(MatchTest, CellsMatchOnlyAcrossAnEdgeOfAnotherPlacedPieceWithNumbersOneApart) {
    const MatchCase& c = GetParam();
    auto scene = startGame();
    std::vector<std::shared_ptr<Piece>> pieces;
    for (const Placed& p : c.pieces) pieces.push_back(place(*scene, p.column, p.row, p.vertical, p.first, p.second));
    // Two steps let the placed pieces land before updateBoard is called.
    step(2);
    scene->updateBoard(false);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pieces[i]->firstChunk->matched, c.matched[i].first);
        EXPECT_EQ(pieces[i]->secondChunk->matched, c.matched[i].second);
        EXPECT_EQ(pieces[i]->pieceMatched, c.matched[i].first && c.matched[i].second);
    }
}

// The lambda gives each instantiated test its case's name.
INSTANTIATE_TEST_SUITE_P(
    Boards, MatchTest,
    ::testing::Values(
        MatchCase{"FourAboveFive", {{0, 0, false, 4, 1}, {0, 1, false, 5, 8}}, {{true, false}, {true, false}}},
        MatchCase{"SideBySideBothCells", {{0, 0, true, 2, 6}, {1, 0, true, 3, 7}}, {{true, true}, {true, true}}},
        MatchCase{"EqualNumbers", {{0, 0, false, 4, 1}, {0, 1, false, 4, 8}}, {{false, false}, {false, false}}},
        MatchCase{"TwoApart", {{0, 0, false, 4, 1}, {0, 1, false, 6, 8}}, {{false, false}, {false, false}}},
        MatchCase{"APiecesOwnCells", {{2, 2, true, 4, 5}}, {{false, false}}},
        MatchCase{"Diagonal", {{0, 0, true, 3, 1}, {1, 1, true, 4, 8}}, {{false, false}, {false, false}}},
        MatchCase{"NineBesideOne", {{0, 0, true, 9, 5}, {1, 0, true, 1, 3}}, {{false, false}, {false, false}}},
        MatchCase{"NotAdjacent", {{0, 0, true, 4, 4}, {2, 0, true, 5, 5}}, {{false, false}, {false, false}}}),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

TEST_F(PlayTest, APieceBeingDraggedOverTheBoardMatchesNothing) {
    // The deal takes the deck from its end: 4 becomes the vertical piece's first number and 5 its
    // second.
    storeDeck({6, 6, 6, 6, 5, 4}); // the vertical piece shows 4 over 5
    auto scene = startGame();
    wait(0.6);
    auto placed = place(*scene, 0, 3, true, 5, 4);
    step(2);
    std::shared_ptr<Piece> dragged = scene->vPiece;
    ASSERT_EQ(dragged->firstNumber, 4);
    // Held over the cells right of the placed piece, not released.
    mouseDown(dragged->x + 10, dragged->y + 10);
    step();
    // Holds the dragged 4 over 5 beside the placed 5 over 4, where both pairs would differ by one.
    mouseMove(cellX(*scene, 1) + 10, cellY(*scene, 3) + 10);
    step(2);
    // Evaluated while the piece is still held: a piece that has not been played takes no part in
    // matching.
    scene->updateBoard(false);
    EXPECT_FALSE(placed->firstChunk->matched);
    EXPECT_FALSE(placed->secondChunk->matched);
    mouseUp(cellX(*scene, 1) + 10, cellY(*scene, 3) + 10);
    wait(0.2);
    EXPECT_TRUE(dragged->hasBeenPlayed);
    // After landing in column 1, the same pairs now match in both cells.
    EXPECT_TRUE(placed->pieceMatched) << "once it lands, 4|5 and 5|4 match";
}

} // namespace
