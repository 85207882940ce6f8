// The mascots: the faces over the cat and bear heads, their animations and the board situations they
// react to, and the hands that hold the offered pieces, let go when one is dragged away, take it again
// when it comes back, and keep quiet while the game-over panel slides in.
#include "Board.h"
#include "Frames.h"
#include "GameFixture.h"
#include "Pointer.h"

#include "app/Main.h"
#include "engine/QRW.h"
#include "engine/graphics/Spritemap.h"
#include "engine/tweens/NumTween.h"
#include "game/MainScene.h"
#include "game/Piece.h"
#include "platform/Headless.h"

#include <cmath>
#include <functional>

using namespace gametest;
using quarrow::QRW;
using tessolin::Main;
using tessolin::MainScene;
using tessolin::Piece;

namespace {

constexpr double W = Main::WIDTH;
constexpr double H = Main::HEIGHT;

class MascotTest : public GameFixture {
protected:
    /// The animation both faces show (they always show the same one).
    static std::string faces(const MainScene& scene) {
        EXPECT_EQ(scene.face->get_currentAnim(), scene.face2->get_currentAnim());
        return scene.face->get_currentAnim();
    }
    /// Where the right hand holds the vertical piece.
    static std::pair<double, double> rightHold(const MainScene& scene) {
        const Piece& piece = *scene.vPiece;
        return {piece.get_right() - std::floor(0.003 * W), piece.get_centerY() - std::floor(0.026 * H)};
    }
    /// Where the left hand holds the horizontal piece (from the piece's x, not its box).
    static std::pair<double, double> leftHold(const MainScene& scene) {
        const Piece& piece = *scene.hPiece;
        return {piece.x + std::floor(0.003 * W) - scene.leftArm->get_width(),
                piece.get_centerY() - std::floor(0.028 * H)};
    }
    static std::pair<double, double> at(const quarrow::Image& hand) { return {hand.get_x(), hand.get_y()}; }
};

TEST_F(MascotTest, FacesSitOnTheHeadsWithTheFlipIconsAboveAndNineAnimations) {
    auto scene = startGame();
    EXPECT_DOUBLE_EQ(scene->face->get_x(), W * 0.07);
    EXPECT_DOUBLE_EQ(scene->face->get_y(), H * 0.13);
    EXPECT_TRUE(scene->face->get_flipped()) << "the cat looks the other way";
    EXPECT_FALSE(scene->face2->get_flipped());
    EXPECT_EQ(scene->face2->get_x(), W - std::floor(0.07 * W) - 302);
    EXPECT_EQ(scene->face2->get_y(), scene->face->get_y());
    EXPECT_EQ(scene->head1->get_x(), scene->face->get_x());
    EXPECT_EQ(scene->head2->get_x(), scene->face2->get_x());
    EXPECT_EQ(scene->head2->get_y(), scene->face2->get_y());
    EXPECT_EQ(scene->exclamation->get_x(), scene->face->get_x());
    EXPECT_EQ(scene->exclamation2->get_y(), scene->face2->get_y() - std::floor(0.03 * H));
    EXPECT_FALSE(scene->exclamation->get_visible());
    EXPECT_EQ(faces(*scene), "idle");

    struct Animation {
        const char* name;
        int firstFrame;
        int secondFrame;
        double framesPerSecond;
    };
    const Animation animations[] = {
        {"tongue", 0, 1, 1.7},  {"shouting", 2, 3, 1.7}, {"crying", 4, 5, 5.1},
        {"shock", 8, 9, 1.7},   {"blink", 10, 11, 1.7},  {"idle", 12, 13, 1.7},
        {"eyebrow", 14, 15, 1}, {"sleepy", 16, 17, 1.7}, {"happy", 18, 19, 1.7},
    };
    for (const Animation& a : animations) {
        SCOPED_TRACE(a.name);
        scene->playFaces(a.name);
        EXPECT_EQ(scene->face2->get_frame(), a.firstFrame);
        // Half a frame's time later the first frame still shows; one and a half later, the second.
        wait(0.5 / a.framesPerSecond);
        EXPECT_EQ(scene->face2->get_frame(), a.firstFrame);
        wait(1.0 / a.framesPerSecond);
        EXPECT_EQ(scene->face2->get_frame(), a.secondFrame);
        EXPECT_EQ(scene->face->get_frame(), a.secondFrame);
    }
}

TEST_F(MascotTest, FacesReactToWhatAPlacementDidToTheBoard) {
    // Boards: "full" holds two fully matched pieces (4 matched cells); "half" one matched pair of cells.
    struct Case {
        const char* name;
        bool full;
        int previousPieces, previousChunks, lastRandomFace;
        const char* expected; // "happy or tongue": by the seeded draw
    };
    const Case cases[] = {
        {"a new full match", true, 0, 0, 0, "happy or tongue"},
        {"another full match on top of one", true, 1, 2, 0, "happy or tongue"},
        {"as many matched cells as before", false, 0, 2, 0, "sleepy"},
        {"full matches and cells unchanged", true, 2, 4, 1, "sleepy"},
        {"more matched cells after idle", false, 0, 0, 0, "blink"},
        {"more matched cells after blink", false, 0, 0, 1, "idle"},
        {"fewer full matches", false, 2, 4, 1, "idle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetStatics();
        auto scene = startGame();
        place(*scene, 0, 0, true, 2, 6);
        place(*scene, 1, 0, true, 3, c.full ? 7 : 9);
        step(2);
        scene->pieceMatchCount = c.previousPieces;
        scene->chunkMatchCount = c.previousChunks;
        scene->lastRandomFace = c.lastRandomFace;
        int seed = QRW::_seed;
        QRW::rand(14); // the placement sound
        std::string drawn = QRW::rand(2) == 0 ? "happy" : "tongue";
        QRW::_seed = seed;
        scene->updateBoard(true);
        std::string expected = c.expected == std::string("happy or tongue") ? drawn : c.expected;
        EXPECT_EQ(faces(*scene), expected);
        EXPECT_EQ(scene->pieceMatchCount, c.full ? 2 : 0);
        EXPECT_EQ(scene->chunkMatchCount, c.full ? 4 : 2);
        if (expected == "idle" || expected == "blink") {
            EXPECT_EQ(scene->lastRandomFace, expected == "idle" ? 0 : 1);
        }
    }
}

TEST_F(MascotTest, QuietEvaluationsLeaveTheFacesAndScoringSetsThem) {
    auto scene = startGame();
    struct Moment {
        const char* name;
        std::function<void()> happen;
        const char* expected;
    };
    const Moment moments[] = {
        {"a silent evaluation", [&] { scene->updateBoard(false); }, "sleepy"},
        {"a scored lone clear", [&] { scene->updateScore(false, true); }, "eyebrow"},
        {"a scored chain", [&] { scene->updateScore(true, true); }, "shock"},
        {"a silent scoring", [&] { scene->updateScore(false, false); }, "shock"},
    };
    scene->playFaces("sleepy");
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        m.happen();
        EXPECT_EQ(faces(*scene), m.expected);
    }
}

TEST_F(MascotTest, ARepeatedReactionGoesOnInsteadOfStartingAgain) {
    auto scene = startGame();
    place(*scene, 0, 0, true, 2, 6);
    step(2);
    scene->updateBoard(false);
    scene->updateBoard(true);
    ASSERT_EQ(faces(*scene), "sleepy");
    wait(0.7);
    ASSERT_EQ(scene->face->get_frame(), 17);
    scene->updateBoard(true);
    EXPECT_EQ(faces(*scene), "sleepy");
    EXPECT_EQ(scene->face->get_frame(), 17) << "not back to the first frame";
}

TEST_F(MascotTest, HandsHoldTheOfferedPiecesFromTheDealOnWithoutAGrabSound) {
    auto scene = startGame();
    EXPECT_EQ(at(*scene->rightArm), rightHold(*scene)) << "following the piece as it slides in";
    wait(0.6);
    EXPECT_EQ(at(*scene->rightArm), rightHold(*scene));
    EXPECT_EQ(at(*scene->leftArm), leftHold(*scene));
    EXPECT_EQ(scene->rightArm->get_frame(), 0) << "holding";
    EXPECT_EQ(scene->leftArm->get_frame(), 0);
    EXPECT_TRUE(scene->leftArm->get_flipped());
    EXPECT_FALSE(scene->rightArm->get_flipped());
    EXPECT_FALSE(scene->rightArmIsAtOrigin);
    EXPECT_EQ(count("handGrab"), 0);
    EXPECT_EQ(count("handRelease"), 0);
    // Rest positions, from the deal positions (861 and 205 at this scale).
    EXPECT_EQ(scene->rightArmOriginX, 861 - std::floor(0.003 * W) + std::floor(0.14 * W));
    EXPECT_EQ(scene->rightArmOriginY, std::floor(0.74 * H) + std::floor(0.06 * H));
    EXPECT_EQ(scene->leftArmOriginX, 205 - scene->leftArm->get_width());
    EXPECT_EQ(scene->leftArmOriginY, scene->rightArmOriginY);
}

TEST_F(MascotTest, AHandLetsGoWhenItsPieceIsDraggedAwayAndTakesItBackWithTheGrabSound) {
    auto scene = startGame();
    wait(0.6);
    std::shared_ptr<Piece> piece = scene->vPiece;
    double grabX = piece->x + piece->width / 2.0;
    double grabY = piece->y + piece->height / 2.0;
    mouseDown(grabX, grabY);
    step();
    sounds.clear();

    // Up over the board: the hand opens and goes back to rest.
    mouseMove(grabX, scene->gridOriginY + 200);
    step();
    EXPECT_EQ(count("handRelease"), 1);
    EXPECT_EQ(scene->rightArm->get_frame(), 1) << "open";
    EXPECT_TRUE(scene->rightArmIsAtOrigin);
    wait(0.35);
    EXPECT_EQ(at(*scene->rightArm), std::make_pair(scene->rightArmOriginX, scene->rightArmOriginY));
    EXPECT_EQ(count("handRelease"), 1) << "once";

    // Back down into the offer area: taken again, with the grab sound.
    mouseMove(grabX, grabY);
    step();
    EXPECT_EQ(count("handGrab"), 1);
    EXPECT_EQ(scene->rightArm->get_frame(), 0);
    EXPECT_EQ(at(*scene->rightArm), rightHold(*scene));
    step(5);
    EXPECT_EQ(count("handGrab"), 1) << "once per hold";

    // Across the middle of the screen, still below the board: let go.
    mouseMove(W * 0.5 - piece->width, grabY);
    step();
    EXPECT_EQ(count("handRelease"), 2);
    // Dropped there, the piece slides back into its hand, which takes it with the grab sound.
    mouseUp(W * 0.5 - piece->width, grabY);
    step();
    wait(0.6);
    EXPECT_EQ(piece->x, piece->startX);
    EXPECT_EQ(count("handGrab"), 2);
    EXPECT_EQ(at(*scene->rightArm), rightHold(*scene));
    EXPECT_EQ(count("handGrab") + count("handRelease"), 4) << "the left hand never moved";
}

TEST_F(MascotTest, WhileTheGameOverPanelSlidesInTheLeftHandMakesNoSound) {
    auto scene = startGame();
    wait(0.6);
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 6; column += 2)
            place(*scene, column, row, false, 1, 5);
    step(2);
    scene->updateBoard(false);
    ASSERT_TRUE(scene->gameIsOver);
    ASSERT_TRUE(scene->gameOverButtonsPosTween->active);
    sounds.clear();

    // Both pieces away from their hands: only the right hand sounds its release.
    scene->hPiece->y = scene->gridOriginY;
    scene->vPiece->y = scene->gridOriginY;
    step();
    EXPECT_EQ(count("handRelease"), 1);
    EXPECT_TRUE(scene->leftArmIsAtOrigin) << "the left hand still lets go";
    EXPECT_EQ(at(*scene->leftArm), leftHold(*scene))
        << "but stays pinned to its piece while the panel slides";

    // Back in the offer area: no grab sound from the left hand either.
    scene->hPiece->y = scene->hPiece->startY;
    scene->leftArmHasPlayedGrabSound = false;
    step();
    EXPECT_EQ(count("handGrab"), 0);
    EXPECT_FALSE(scene->leftArmIsAtOrigin);
    wait(0.5);
    EXPECT_FALSE(scene->gameOverButtonsPosTween->active);
    EXPECT_FALSE(scene->leftArm->get_visible()) << "hidden at game over";
}

} // namespace
