// The game scene's frame and its board bookkeeping: geometry per screen scale, the deal list and stored
// deals, the combo queue and scoring, evaluation sounds, the game-over check, text layout and focus loss.
#include "Board.h"
#include "Frames.h"
#include "GameFixture.h"
#include "Pointer.h"
#include "SoundRecorder.h"
#include "StoredGame.h"
#include "TestScenes.h"
#include "support/AllocationCount.h"

#include "app/ApplicationMain.h"
#include "app/Main.h"
#include "engine/QRW.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Text.h"
#include "engine/tweens/MultiVarTween.h"
#include "engine/tweens/NumTween.h"
#include "engine/utils/Data.h"
#include "engine/utils/Dynamic.h"
#include "game/Button.h"
#include "game/Chunk.h"
#include "game/MainScene.h"
#include "game/ParticleManager.h"
#include "game/Piece.h"
#include "platform/Headless.h"

#include <cmath>
#include <set>
#include <string>

using namespace gametest;
using quarrow::QRW;
using tessolin::Main;
using tessolin::MainScene;
using tessolin::Piece;

namespace {

// Adds nothing to GameFixture; the tests below share this one name so each starts from the
// fixture's own setup.
class MainSceneTest : public GameFixture {};

/// A scene that counts the calls the board makes into the screens around it.
class CountingScene : public MainScene {
public:
    // Counts the call and then runs the base game over, so a test can check both how many times
    // the game ended and the scene's own state, such as gameIsOver.
    void gameOver() override {
        ++gameOvers;
        MainScene::gameOver();
    }
    // Records the score at the moment of the call instead of calling the base saveGame, so a test
    // reads from savedScores what would have been stored.
    void saveGame() override { savedScores.push_back(score); }
    int gameOvers = 0;
    std::vector<int> savedScores;
};

TEST_F(MainSceneTest, BoardGeometryAndDealPositionsFollowTheScreenScale) {
    struct Case {
        int windowWidth, windowHeight, logicalWidth, logicalHeight;
        double scale;
        int cell;
        double originX, originY, xMax, yMax, vx, vy, hx, hy;
    };
    // In every row xMax is originX plus six cells and yMax is originY plus six cells: at cell 90,
    // 50 + 540 = 590 and 275 + 540 = 815; at cell 180, 81 + 1080 = 1161.
    const Case cases[] = {
        {320, 568, 640, 1136, 1.0, 90, 50, 275, 590, 815, 440, 840, 114, 885},
        {375, 667, 750, 1334, 1.17, 105, 60, 325, 690, 955, 514, 987, 135, 1040},
        {320, 568, 1242, 2208, 2.0, 180, 81, 519, 1161, 1599, 861, 1633, 205, 1721},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logicalHeight);
        resetStatics();
        // The window size and the logical size differ, so the screen scale under test comes from
        // the logical size the engine is built with inside the callback.
        platform::Headless::start(c.windowWidth, c.windowHeight, [&] {
            tessolin::ApplicationMain::onWindowReady();
            // The program's engine is 1242 × 2208; this one takes the size under test.
            auto engine = std::make_shared<Main>(c.logicalWidth, c.logicalHeight);
            engine->attach();
        });
        // A fatal check: if the logical height did not take, every later expectation in this case
        // would compare against the wrong geometry.
        ASSERT_EQ(QRW::height, c.logicalHeight);
        EXPECT_EQ(Main::screenScale, c.scale);
        auto scene = std::make_shared<MainScene>();
        QRW::set_scene(scene);
        // One frame lays out the grid, the offered pieces and the dots.
        step();
        EXPECT_EQ(scene->cellWidth, c.cell);
        EXPECT_EQ(scene->gridOriginX, c.originX);
        EXPECT_EQ(scene->gridOriginY, c.originY);
        EXPECT_EQ(scene->gridXMax, c.xMax);
        EXPECT_EQ(scene->gridYMax, c.yMax);
        EXPECT_EQ(scene->gridEntity->get_type(), "grid");
        // The grid entity spans six cells, 540 wide at cell 90.
        EXPECT_EQ(scene->gridEntity->width, 6 * c.cell);
        EXPECT_EQ(scene->vPiece->startX, c.vx);
        EXPECT_EQ(scene->vPiece->startY, c.vy);
        EXPECT_EQ(scene->hPiece->startX, c.hx);
        EXPECT_EQ(scene->hPiece->startY, c.hy);
        // A piece is 4 smaller than the cells it covers: 86 by 176 at cell 90, a vertical piece
        // taking two cells.
        EXPECT_EQ(scene->vPiece->width, c.cell - 4);
        EXPECT_EQ(scene->vPiece->height, 2 * c.cell - 4);
        EXPECT_EQ(scene->gridDotList.size(), 36u);
        // Dot 1 sits half a cell below the middle of the first row, so dots are listed column by
        // column: 36 dots for a six-by-six grid.
        EXPECT_EQ(scene->gridDotList[1]->get_y(), c.originY + c.cell * 1.5) << "column by column";
        EXPECT_EQ(scene->gridDotList[0]->get_scale(), 0) << "the dots wait for the camera";
        // For a logical height of 1136 the top banner is floor(102.24) = 102 high and the bottom
        // banner starts at floor(1045.12) = 1045.
        EXPECT_EQ(scene->topBanner->get_height(), static_cast<int>(std::floor(0.09 * c.logicalHeight)));
        EXPECT_EQ(scene->bottomBanner->get_y(), std::floor(0.92 * c.logicalHeight));
        EXPECT_EQ(scene->bottomBannerShadow->get_y(), scene->bottomBanner->get_y());
        EXPECT_EQ(scene->topBannerShadow->get_y() + scene->topBannerShadow->get_height(),
                  scene->topBanner->get_height());
    }
}

TEST_F(MainSceneTest, TheDealListIsRefilledInTheFrameThatEmptiesIt) {
    // Four numbers fill exactly the two two-number pieces, so the first deal empties the list.
    storeDeck({3, 4, 5, 6}); // exactly the first pair of pieces
    auto scene = startGame();
    // Numbers are taken from the back: 6 then 5 go to the vertical piece, 4 then 3 to the
    // horizontal one.
    EXPECT_EQ(scene->vPiece->firstNumber, 6);
    EXPECT_EQ(scene->vPiece->secondNumber, 5);
    EXPECT_EQ(scene->hPiece->firstNumber, 4);
    EXPECT_EQ(scene->hPiece->secondNumber, 3);
    // A full list holds 32, and it is already full after startGame, not only in a later frame.
    EXPECT_EQ(scene->numberList.size(), 32u) << "refilled before the next frame";
}

TEST_F(MainSceneTest, AStoredDealListIsUsedOnlyWhenEveryEntryIsANumberFromOneToNine) {
    using quarrow::Dynamic;
    struct Case {
        const char* name;
        Dynamic stored;
        bool used;
    };
    // Whole floats count as numbers; a 0, a 10, a fraction, a string or a non-array rejects the
    // stored list as a whole.
    const Case cases[] = {
        {"whole numbers", Dynamic::Array{1, 9, 2, 8, 3, 7}, true},
        {"whole floats", Dynamic::Array{1.0, 9.0, 2.0, 8.0, 3.0, 7.0}, true},
        {"a zero", Dynamic::Array{1, 9, 0, 8, 3, 7}, false},
        {"a ten", Dynamic::Array{1, 9, 10, 8, 3, 7}, false},
        {"a fraction", Dynamic::Array{1, 9, 2.5, 8, 3, 7}, false},
        {"a string", Dynamic::Array{1, 9, "2", 8, 3, 7}, false},
        {"not an array", Dynamic(12), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetStatics();
        // Written and then saved under "save", so startGame finds the list as a stored game would
        // leave it.
        quarrow::Data::write("numberList", c.stored);
        ASSERT_TRUE(quarrow::Data::save("save"));
        auto scene = startGame();
        if (c.used) {
            // From {1, 9, 2, 8, 3, 7} the back two, 7 and 3, make the vertical piece, 8 and 2 the
            // horizontal one, leaving {1, 9}.
            EXPECT_EQ(scene->vPiece->firstNumber, 7);
            EXPECT_EQ(scene->vPiece->secondNumber, 3);
            EXPECT_EQ(scene->numberList, (std::vector<int>{1, 9}));
        } else {
            // 32 - 4 = 28: a rejected list is replaced by a fresh one before the deal.
            EXPECT_EQ(scene->numberList.size(), 28u) << "a fresh list of 32, four dealt";
        }
    }
}

TEST_F(MainSceneTest, StoredOfferedPiecesAreDealtFirstWithoutTakingFromTheList) {
    using quarrow::Dynamic;
    using quarrow::DynamicObject;
    struct Case {
        const char* name;
        Dynamic vertical;
        bool used;
    };
    // A stored piece is used only as a record holding both first and second, each from 1 to 9.
    const Case cases[] = {
        {"valid", DynamicObject{{"first", 2}, {"second", 9}}, true},
        {"a missing number", DynamicObject{{"first", 2}}, false},
        {"a number out of range", DynamicObject{{"first", 2}, {"second", 0}}, false},
        {"not a record", Dynamic("2,9"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetStatics();
        // Pairs of equal numbers make it visible how many numbers the deal took from the back.
        quarrow::Data::write("numberList", Dynamic::Array{4, 4, 5, 5, 6, 6});
        quarrow::Data::write("currentVPiece", c.vertical);
        quarrow::Data::write("currentHPiece", DynamicObject{{"first", 1}, {"second", 3}});
        ASSERT_TRUE(quarrow::Data::save("save"));
        auto scene = startGame();
        EXPECT_EQ(scene->hPiece->firstNumber, 1);
        EXPECT_EQ(scene->hPiece->secondNumber, 3);
        if (c.used) {
            EXPECT_EQ(scene->vPiece->firstNumber, 2);
            EXPECT_EQ(scene->vPiece->secondNumber, 9);
            EXPECT_EQ(scene->numberList, (std::vector<int>{4, 4, 5, 5, 6, 6}));
        } else {
            EXPECT_EQ(scene->vPiece->firstNumber, 6) << "dealt from the list instead";
            // A rejected vertical piece takes 6 and 6 from the list; the stored horizontal piece
            // takes none, leaving {4, 4, 5, 5}.
            EXPECT_EQ(scene->numberList, (std::vector<int>{4, 4, 5, 5}));
        }
        // Used or rejected, the stored pieces are cleared once the deal has read them.
        EXPECT_FALSE(scene->savedVPiece.has_value()) << "used once";
        EXPECT_FALSE(scene->savedHPiece.has_value());
    }
}

TEST_F(MainSceneTest, AChainRemovedInOneFrameJoinsTheQueueInTheNextAndChainsAreScoredInOrder) {
    auto scene = startGame();
    // a and b make one chain of two and c and d another at columns 4 and 5, far enough apart that
    // they stay separate.
    auto a = place(*scene, 0, 0, true, 2, 6);
    auto b = place(*scene, 1, 0, true, 3, 7);
    auto c = place(*scene, 4, 0, true, 2, 6);
    auto d = place(*scene, 5, 0, true, 3, 7);
    auto e = place(*scene, 0, 4, true, 4, 1);
    auto f = place(*scene, 1, 4, false, 5, 9); // e and f: 4|5 only, nothing to clear
    step(2);
    // A silent evaluation before the taps; the score is read after it, so only the two chains'
    // points are measured.
    scene->updateBoard(false);
    int score = scene->score;

    tap(a->x + 20, a->y + 20);
    EXPECT_EQ(scene->currentCombo, 2);
    EXPECT_TRUE(scene->comboList.empty());
    tap(c->x + 20, c->y + 20);
    // The first chain only enters the queue in the frame after its removal, while the second tap's
    // chain waits in currentCombo.
    EXPECT_EQ(scene->comboList, std::vector<int>{2}) << "the first chain joined at the start of this frame's end";
    EXPECT_EQ(scene->currentCombo, 2);
    step();
    EXPECT_EQ(scene->comboList, (std::vector<int>{2, 2}));
    wait(1.5);
    // Two chains of two score 4 + 4 = 8, a chain of n counting n times n as the table in the next
    // test shows.
    EXPECT_EQ(scene->score, score + 8);
    EXPECT_TRUE(scene->comboList.empty());
}

TEST_F(MainSceneTest, ScoringTakesTheOldestChainAndShowsACombo) {
    auto scene = startGame();
    wait(0.5);
    struct Case {
        std::vector<int> queue;
        bool shake, sound;
        int points;
        bool combo;
        const char* text;
        int finishSounds;
    };
    // Each row: the queue, the shake and sound flags, the points, whether a combo shows, its text
    // and the finish sounds; {3, 1} takes the oldest entry, 3, for 3 × 3 = 9 and leaves {1}.
    const Case cases[] = {
        {{}, false, true, 0, false, "", 0},
        {{1}, false, true, 1, false, "", 0},
        {{3, 1}, true, true, 9, true, "3 combo\n+9", 1},
        {{2}, false, false, 4, true, "2 combo\n+4", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        // Three seconds let any earlier combo display finish, so each case starts with the score
        // text showing.
        wait(3); // any earlier combo display is over
        sounds.clear();
        scene->comboList = c.queue;
        int score = scene->score;
        scene->updateScore(c.shake, c.sound);
        EXPECT_EQ(scene->score, score + c.points);
        // Scoring takes exactly one entry from a queue that has one, and nothing from an empty
        // one.
        EXPECT_EQ(scene->comboList.size(), c.queue.empty() ? 0 : c.queue.size() - 1);
        EXPECT_EQ(scene->scoreText->get_alpha(), c.combo ? 0 : 1);
        if (c.combo) {
            EXPECT_EQ(scene->comboText->get_text(), c.text);
            EXPECT_EQ(scene->comboText->get_alpha(), 1);
            // A combo stops the clearPiece sound.
            EXPECT_EQ(count("clearPiece", "stop"), 1);
        }
        // Only the shaken case with sound plays the finish sound.
        EXPECT_EQ(count("clearPieceFinish"), c.finishSounds);
    }
    // After the last combo, 2.6 seconds let the cover fade in and out again.
    wait(2.6);
    EXPECT_EQ(scene->scoreText->get_alpha(), 1) << "the cover has faded in and out again";
    EXPECT_EQ(scene->comboText->get_alpha(), 0);
}

TEST_F(MainSceneTest, OnlyAnEvaluationWithSoundPlaysThePlacementSounds) {
    auto scene = startGame();
    sounds.clear();
    // The random seed is recorded so the test can tell whether the evaluation drew a random
    // number.
    int seed = QRW::_seed;
    scene->updateBoard(false);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(QRW::_seed, seed) << "no draw without sound";
    scene->updateBoard(true);
    // With sound, the two placement sounds play in this order and nothing else is heard.
    EXPECT_EQ(sounds, (std::vector<SoundCall>{{"pieceSound", "play", 1.5}, {"setPiece", "play", 1}}));
}

TEST_F(MainSceneTest, TheGameEndsOnceWhenNothingCanBeClearedOrPlaced) {
    auto scene = startGame<CountingScene>();
    wait(0.6);
    fillWithoutMatches(*scene); // all 1s and 5s, apart by more than one
    step(2);
    // Frames alone never run the end-of-game check; only an evaluation of the board does.
    EXPECT_EQ(scene->gameOvers, 0) << "not evaluated yet";
    scene->updateBoard(false);
    EXPECT_EQ(scene->gameOvers, 1);
    EXPECT_TRUE(scene->gameIsOver);
    // Neither a silent nor a sounded evaluation calls gameOver again once gameIsOver is set.
    scene->updateBoard(false);
    scene->updateBoard(true);
    EXPECT_EQ(scene->gameOvers, 1) << "an ended game is not ended again";
}

TEST_F(MainSceneTest, AFullyMatchedPieceOrOneFreePairKeepsTheGameGoing) {
    auto scene = startGame<CountingScene>();
    wait(0.6);
    // Rows 0 to 5 with horizontal pieces at columns 0, 2 and 4, apart from the one at row 5,
    // column 4: 17 pieces, leaving only cells (4, 5) and (5, 5) empty.
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 6; column += 2)
            if (row != 5 || column != 4) place(*scene, column, row, false, 1, 5);
    step(2);
    scene->updateBoard(false);
    EXPECT_EQ(scene->gameOvers, 0) << "cells (4, 5) and (5, 5) take the horizontal piece";
    // A vertical piece needs two empty cells stacked, and the only free cells lie side by side in
    // one row.
    EXPECT_FALSE(scene->canPlayVerticalPiece());
    EXPECT_TRUE(scene->canPlayHorizontalPiece());
}

TEST_F(MainSceneTest, TextsAreLaidOutEveryFrameWithTheirShadows) {
    auto scene = startGame();
    scene->score = 1234;
    step();
    // The default engine height; the width of 1242 puts the centre at 621.
    const double H = 2208;
    EXPECT_EQ(scene->scoreText->get_text(), "1234");
    EXPECT_EQ(scene->scoreTextShadow->get_text(), "1234");
    // The score is centred on x = 621, half the logical width.
    EXPECT_EQ(scene->scoreText->get_x(), 621 - 0.5 * scene->scoreText->textWidth);
    EXPECT_EQ(scene->scoreTextShadow->get_y() - scene->scoreText->get_y(), 15);
    // floor(0.15 × 2208) = floor(331.2) = 331; the shadow sits 15 below the score text.
    EXPECT_EQ(scene->scoreText->get_y(), std::floor(0.15 * H));
    EXPECT_EQ(scene->tapToPauseText->get_text(), "tap to pause");
    // floor(0.11 × 2208) = floor(242.88) = 242.
    EXPECT_EQ(scene->tapToPauseText->get_y(), std::floor(0.11 * H));
    scene->comboList = {4};
    scene->updateScore(false, false);
    step();
    // A chain of 4 scores 4 × 4 = 16, and the shadow carries the same text after the next frame.
    EXPECT_EQ(scene->comboTextShadow->get_text(), "4 combo\n+16");
    // The combo text is centred vertically on floor(0.18 × 2208) = 397, its shadow 8 below.
    EXPECT_EQ(scene->comboText->get_y(), std::floor(0.18 * H) - 0.5 * scene->comboText->textHeight);
    EXPECT_EQ(scene->comboTextShadow->get_y() - scene->comboText->get_y(), 8);
    EXPECT_EQ(scene->comboTextShadow->get_alpha(), 1);
    // While the combo shows, the score's shadow is hidden with it.
    EXPECT_EQ(scene->scoreTextShadow->get_alpha(), 0);
}

TEST_F(MainSceneTest, TheTextsToDrawAheadAreTheTextsTheSceneLaysOutByItsFirstFrame) {
    // What decides a text's picture, for a text the scene shows or one a maker makes.
    auto describe = [](const quarrow::Text& text) {
        // Text, size, alignment, leading and font: the fields that decide how a text is drawn.
        return text.get_text() + " | size " + std::to_string(text.get_size()) + " | " + text.get_align() +
               " | leading " + std::to_string(text.get_leading()) + " | " + text.get_font();
    };
    // Both tutorial states are checked, since the scene may lay out different texts on a first
    // start and a later one.
    for (bool seenTutorial : {false, true}) {
        SCOPED_TRACE(seenTutorial ? "a later start" : "a first start");
        resetStatics();
        quarrow::Data::write("normalScore", 57);
        quarrow::Data::write("hasSeenTutorial", seenTutorial);
        ASSERT_TRUE(quarrow::Data::save("save"));
        auto scene = openGame<UndrawnScene>();
        // The scene's own texts and its buttons' captions; the pieces' digits are shared, drawn ahead apart.
        std::multiset<std::string> laidOut, ahead;
        std::vector<quarrow::Entity*> entities;
        for (quarrow::Entity* entity : scene->getAll(entities)) {
            std::shared_ptr<quarrow::Text> text =
                std::dynamic_pointer_cast<quarrow::Text>(entity->get_graphic());
            // For a button, its caption text is compared in place of its graphic.
            if (auto* button = dynamic_cast<tessolin::Button*>(entity)) text = button->overlayText;
            // Entities with no text or an empty text are left out of the comparison.
            if (text && !text->get_text().empty()) laidOut.insert(describe(*text));
        }
        for (const auto& make : MainScene::textMakers())
            ahead.insert(describe(*make()));
        // Multisets, so a text laid out twice must also be made ahead twice.
        EXPECT_EQ(ahead, laidOut);
        // The stored high score of 57 appears in two laid-out texts with identical settings.
        EXPECT_EQ(laidOut.count("high score: 57 | size 80 | left | leading 0 | cozy Regular"), 2u);
    }
}

TEST_F(MainSceneTest, WithoutACameraMoveTheMusicAndTheFirstPairAreLeftAlone) {
    auto scene = startGame();
    // Without a camera move the percent is NaN, and nothing that waits on it starts.
    EXPECT_TRUE(std::isnan(scene->cameraPercent()));
    wait(1);
    EXPECT_EQ(count("theme", "play"), 0);
    // After one second the vertical piece rests at its start, moved only by its own slide-in.
    EXPECT_EQ(scene->vPiece->x, scene->vPiece->startX) << "its own slide-in only";
    EXPECT_FALSE(scene->gridScaleTween->active);
    EXPECT_FALSE(scene->hasTweenedArms);
}

TEST_F(MainSceneTest, TheFirstArrivalWaitsForThePairAndThenSlidesItInAndGrowsTheDots) {
    auto scene = startGame<ArrivedScene>();
    // The first frame met no pieces at the arrival step: the slide-in waits for the next frame.
    EXPECT_FALSE(scene->hasTweenedArms);
    EXPECT_TRUE(scene->hasTweenedDots);
    step();
    EXPECT_TRUE(scene->hasTweenedArms);
    // On arrival the horizontal piece restarts at x = -200 and the vertical one 200 right of its
    // start, then both slide back.
    EXPECT_EQ(scene->hPiece->x, -200) << "restarted from beyond the left edge";
    EXPECT_EQ(scene->vPiece->x, scene->vPiece->startX + 200) << "restarted 200 further right";
    wait(1.1);
    EXPECT_EQ(scene->vPiece->x, scene->vPiece->startX);
    EXPECT_EQ(scene->hPiece->x, scene->hPiece->startX);
    EXPECT_FALSE(scene->gridScaleTween->active);
    // After 1.1 seconds the grow has ended with the dots near full size.
    EXPECT_GT(scene->gridDotList[0]->get_scale(), 0.9);
}

TEST_F(MainSceneTest, LosingFocusScoresAWaitingChainSilentlyBeforeTheGameIsStored) {
    auto scene = startGame<CountingScene>();
    auto a = place(*scene, 0, 0, true, 2, 6);
    auto b = place(*scene, 1, 0, true, 3, 7);
    step(2);
    scene->updateBoard(false);
    int score = scene->score;
    // The tapped chain is still in currentCombo here, not yet in the queue.
    tap(a->x + 20, a->y + 20); // removed at the end of this frame: still in currentCombo
    ASSERT_EQ(scene->currentCombo, 2);
    sounds.clear();
    // Focus loss takes effect in the following step, which also stores the game.
    platform::Headless::focus(false);
    step();
    ASSERT_EQ(scene->savedScores.size(), 1u);
    // The waiting chain of two adds 2 × 2 = 4 before the store, with no finish sound.
    EXPECT_EQ(scene->savedScores[0], score + 4) << "the chain's points are in the stored score";
    EXPECT_EQ(count("clearPieceFinish"), 0);
    wait(1.5);
    // The removal effect that ends later adds no second score for the same chain.
    EXPECT_EQ(scene->score, score + 4) << "the effect that ends later scores nothing more";
}

TEST_F(MainSceneTest, FlipAvailabilityFollowsTheCountdownWhileTheGameRuns) {
    struct Case {
        int countdown;
        bool over;
        bool flip;
    };
    // A flip is available at a countdown of zero or below, and never once the game is over.
    const Case cases[] = {{1, false, false}, {0, false, true}, {-2, false, true}, {0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countdown);
        resetStatics();
        auto scene = startGame();
        scene->flipCountdown = c.countdown;
        scene->gameIsOver = c.over;
        step();
        EXPECT_EQ(scene->hasFlip, c.flip);
    }
}

TEST_F(MainSceneTest, TheFirstShineOfAFullBoardAllocatesNothing) {
    // The shine comes every few seconds in steady frames, the title's too: its list has room from the start.
    auto scene = startGame();
    // Six columns times rows 0, 2 and 4 of vertical pieces: 18 pieces covering all 36 cells.
    for (int column = 0; column < 6; ++column)
        for (int row = 0; row < 6; row += 2)
            place(*scene, column, row, true, 1 + column, 1 + row);
    // One frame lets the placed pieces settle before the count begins.
    step(1);
    // Only allocations made on this thread during the single shine call are counted.
    long before = test::allocationsOnThisThread();
    scene->piecesPlayShineAnimation();
    EXPECT_EQ(test::allocationsOnThisThread() - before, 0);
}

TEST_F(MainSceneTest, TheSceneReleasesTheSharedSparklesWhenItEnds) {
    auto scene = startGame();
    ASSERT_NE(Main::sparkle, nullptr);
    EXPECT_EQ(Main::sparkle->get_scene(), scene.get());
    // Replacing the scene with an empty one ends the game scene; the step lets that end run.
    QRW::set_scene(std::make_shared<quarrow::Scene>());
    step();
    EXPECT_EQ(Main::sparkle->get_scene(), nullptr);
}

} // namespace
