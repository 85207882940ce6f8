// The flip: offered once five placements have been made, a tap on either icon turns every placed piece
// around, restarts the countdown from the seeded draw and may end the game there and then.
#include "Board.h"
#include "Frames.h"
#include "GameFixture.h"
#include "Pointer.h"
#include "TestScenes.h"

#include "engine/QRW.h"
#include "engine/graphics/Image.h"
#include "game/Chunk.h"
#include "game/MainScene.h"
#include "game/Piece.h"
#include "platform/Headless.h"

#include <algorithm>

using namespace gametest;
using quarrow::QRW;
using tessolin::MainScene;
using tessolin::Piece;

namespace {

class FlipTest : public GameFixture {
protected:
    /// The countdown value the next draw of the engine's generator gives, leaving the generator as it was.
    static int nextCountdownDraw() {
        // Replays the draw the flip makes: QRW::rand(4) indexes {8, 7, 6, 5}, so a draw of 0 gives
        // 8 and a draw of 3 gives 5. The seed is restored afterwards, so the game's own draw in
        // the flip still gets this value.
        int seed = QRW::_seed;
        int value = std::vector<int>{8, 7, 6, 5}[QRW::rand(4)];
        QRW::_seed = seed;
        return value;
    }
    /// A press and release in the middle of an icon.
    static void tapIcon(const quarrow::Image& icon) {
        tap(icon.get_x() + icon.get_width() / 2.0, icon.get_y() + icon.get_height() / 2.0);
    }
    static bool iconsShown(const MainScene& scene) {
        // The flip counts as offered only when both icons show; either one can be tapped.
        return scene.exclamation->get_visible() && scene.exclamation2->get_visible();
    }
};

TEST_F(FlipTest, FiveAcceptedPlacementsOfferTheFlipAndARejectedDropDoesNotCount) {
    auto scene = startGame<UndrawnScene>();
    wait(0.6);
    auto placeNext = [&](int column, int row) {
        // Always drags the standing piece on offer. The wait after it lets the piece land and the
        // next one slide in before the countdown is read.
        drag(*scene->vPiece, cellX(*scene, column), cellY(*scene, row));
        wait(0.6); // landed, and the next piece has slid in
    };
    for (int column = 0; column < 4; ++column) placeNext(column, 0);
    // After four accepted placements the countdown is 1, so it starts at 5 and drops by one for
    // each placement.
    EXPECT_EQ(scene->flipCountdown, 1);
    EXPECT_FALSE(scene->hasFlip);
    EXPECT_FALSE(scene->exclamation->get_visible());

    // Cell (0, 0) already holds the first piece, so this drop is refused and the countdown must
    // stay at 1.
    placeNext(0, 0); // onto a placed piece: it slides back
    EXPECT_EQ(scene->flipCountdown, 1) << "a rejected drop is no placement";
    EXPECT_FALSE(scene->hasFlip);

    placeNext(4, 0);
    EXPECT_EQ(scene->flipCountdown, 0);
    EXPECT_TRUE(scene->hasFlip);
    EXPECT_TRUE(iconsShown(*scene));

    placeNext(5, 0);
    placeNext(0, 2);
    // Two more placements after the offer take the countdown from 0 to -2; the icons stay up.
    EXPECT_EQ(scene->flipCountdown, -2) << "no lower bound while the flip waits";
    EXPECT_TRUE(iconsShown(*scene));
}

TEST_F(FlipTest, AFlipSwapsThePlacedPiecesOnlyAndRestartsTheCountdownFromTheSeededDraw) {
    struct Case {
        const char* name;
        int seed;
        bool withPieces;
        bool secondIcon;
    };
    const Case cases[] = {
        {"an empty board", 1234, false, false},
        {"three placed pieces", 1234, true, false},
        {"the bear's icon", 77, true, true},
        {"another seed", 4242, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Statics and sounds are reset so that each case's seed alone decides the countdown draw
        // and the flip sound is counted once per case.
        resetStatics();
        sounds.clear();
        auto scene = startGame<UndrawnScene>(c.seed);
        std::vector<std::shared_ptr<Piece>> placed;
        if (c.withPieces) {
            placed.push_back(place(*scene, 0, 0, true, 2, 7));
            placed.push_back(place(*scene, 3, 3, false, 9, 4));
            placed.push_back(place(*scene, 5, 4, true, 1, 1));
        }
        wait(0.6);
        // Setting the countdown to 0 and stepping offers the flip without making five placements.
        scene->flipCountdown = 0;
        step();
        ASSERT_TRUE(iconsShown(*scene));
        int vFirst = scene->vPiece->firstNumber;
        int hFirst = scene->hPiece->firstNumber;
        // Read before the tap, while the generator is still in the state the flip will draw from.
        int expected = nextCountdownDraw();

        tapIcon(c.secondIcon ? *scene->exclamation2 : *scene->exclamation);
        EXPECT_EQ(scene->flipCountdown, expected);
        EXPECT_GE(expected, 5);
        EXPECT_LE(expected, 8);
        EXPECT_FALSE(scene->hasFlip);
        EXPECT_FALSE(scene->exclamation->get_visible()) << "hidden again in the frame of the flip";
        EXPECT_FALSE(scene->exclamation2->get_visible());
        EXPECT_EQ(count("flip"), 1);
        if (c.withPieces) {
            // The standing piece placed as 2 over 7 becomes 7 over 2. Its first cell's value
            // changes with it, not just the piece's numbers.
            EXPECT_EQ(placed[0]->firstNumber, 7);
            EXPECT_EQ(placed[0]->secondNumber, 2);
            EXPECT_EQ(placed[0]->firstChunk->value, 7) << "the cells carry the swap";
            EXPECT_EQ(placed[1]->firstNumber, 4);
            EXPECT_EQ(placed[1]->secondNumber, 9);
        }
        EXPECT_EQ(scene->vPiece->firstNumber, vFirst) << "offered pieces keep their numbers";
        EXPECT_EQ(scene->hPiece->firstNumber, hFirst);
    }
}

TEST_F(FlipTest, APressWhilePausedOrOnAnIconsBorderDoesNothing) {
    auto scene = startGame<UndrawnScene>();
    auto piece = place(*scene, 2, 2, true, 3, 8);
    scene->flipCountdown = 0;
    step(2);
    const quarrow::Image& icon = *scene->exclamation2;
    // At x 854 the left border is a whole pixel the tap can land on exactly.
    ASSERT_EQ(icon.get_x(), 854) << "the bear's icon stands on a whole pixel, so its border can be hit";
    double middleX = icon.get_x() + icon.get_width() / 2.0;
    double middleY = icon.get_y() + icon.get_height() / 2.0;
    struct Case {
        const char* name;
        bool paused;
        double x, y;
        bool flips;
    };
    const Case cases[] = {
        {"paused", true, middleX, middleY, false},
        {"on the left border", false, icon.get_x(), middleY, false},
        {"on the right border", false, icon.get_x() + icon.get_width(), middleY, false},
        {"just inside the left border", false, icon.get_x() + 1, middleY, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case offers the flip again. The one case that flips comes last, so the piece is
        // flipped at most once and 3 or 8 tells which.
        scene->flipCountdown = 0;
        step();
        ASSERT_TRUE(scene->hasFlip);
        scene->isPaused = c.paused;
        tap(c.x, c.y);
        // Unpaused straight after the tap, so the pause covers only that one case.
        scene->isPaused = false;
        EXPECT_EQ(piece->firstNumber, c.flips ? 8 : 3);
        EXPECT_EQ(scene->hasFlip, !c.flips);
    }
}

TEST_F(FlipTest, AFlipThatTakesAwayTheLastMatchOfAFullBoardEndsTheGameInThatFrame) {
    auto scene = startGame<UndrawnScene>();
    // Row 0: 1|1, 1|1, 5|5 lying; rows 1 and 2: standing pieces, 2 over 1 in columns 0 and 1 and 5 over 5
    // elsewhere; rows 3 to 5: 5|5 lying. Only the first piece is fully matched (by the 2s below it), and
    // the flip turns those 2s away from it.
    place(*scene, 0, 0, false, 1, 1);
    place(*scene, 2, 0, false, 1, 1);
    place(*scene, 4, 0, false, 5, 5);
    place(*scene, 0, 1, true, 2, 1);
    place(*scene, 1, 1, true, 2, 1);
    for (int column = 2; column < 6; ++column) place(*scene, column, 1, true, 5, 5);
    for (int row = 3; row < 6; ++row)
        for (int column = 0; column < 6; column += 2) place(*scene, column, row, false, 5, 5);
    step(2);
    // Evaluates the board directly, so the single fully matched piece is counted before the flip.
    scene->updateBoard(false);
    ASSERT_EQ(scene->pieceMatchCount, 1);
    ASSERT_FALSE(scene->gameIsOver) << "a fully matched piece keeps the game going";
    scene->flipCountdown = 0;
    step();
    ASSERT_TRUE(iconsShown(*scene));

    tapIcon(*scene->exclamation);
    // The end comes in the frame of the tap, together with one gameOver and one flip sound.
    EXPECT_TRUE(scene->gameIsOver);
    EXPECT_EQ(scene->pieceMatchCount, 0);
    EXPECT_FALSE(scene->hasFlip);
    EXPECT_FALSE(scene->exclamation->get_visible());
    EXPECT_EQ(count("gameOver"), 1);
    EXPECT_EQ(count("flip"), 1);
    // Thirty more frames: the ended game never offers the flip again.
    step(30);
    EXPECT_FALSE(scene->exclamation->get_visible()) << "no flip is offered after the end";
}

} // namespace
