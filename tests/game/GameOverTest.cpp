// The end of a game: the fit tests that only placed pieces can block, the end itself once per game, and
// the best score written to disk at once, reported to "Points" and shown.
#include "Board.h"
#include "Frames.h"
#include "GameFixture.h"
#include "Pointer.h"
#include "TestScenes.h"

#include "engine/graphics/Image.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/Text.h"
#include "engine/utils/Data.h"
#include "engine/utils/Dynamic.h"
#include "game/Button.h"
#include "game/MainScene.h"
#include "game/Piece.h"
#include "game/PieceClear.h"
#include "platform/Headless.h"
#include "platform/SharedObject.h"

#include <algorithm>
#include <filesystem>
#include <functional>

using namespace gametest;
using quarrow::Data;
using quarrow::Dynamic;
using tessolin::MainScene;
using tessolin::Piece;

namespace {

class GameOverTest : public GameFixture {
protected:
    /// Covers the board with 1|5 pieces, which match nothing, leaving the listed cells free: lying where
    /// the cell to the right is to be covered too, else standing.
    static void fillBoard(MainScene& scene, const std::vector<std::pair<int, int>>& free = {}) {
        std::vector<bool> covered(36, false);
        for (auto [column, row] : free) covered[row * 6 + column] = true;
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 6; ++column) {
                if (covered[row * 6 + column]) continue;
                if (column < 5 && !covered[row * 6 + column + 1]) {
                    place(scene, column, row, false, 1, 5);
                    covered[row * 6 + column + 1] = true;
                } else if (row < 5 && !covered[(row + 1) * 6 + column]) {
                    place(scene, column, row, true, 1, 5);
                    covered[(row + 1) * 6 + column] = true;
                }
                covered[row * 6 + column] = true;
            }
    }
    /// A chain of two standing pieces (2|6 beside 3|7) in the 2 × 2 block at the top left of a board
    /// the filler covers otherwise; returns the piece to tap.
    static std::shared_ptr<Piece> chainOnFullBoard(MainScene& scene) {
        fillBoard(scene, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
        auto tapped = place(scene, 0, 0, true, 2, 6);
        place(scene, 1, 0, true, 3, 7);
        step(2);
        scene.updateBoard(false);
        return tapped;
    }
    /// Covers the block the chain left with filler and evaluates the board, as the placement that
    /// fills the last free pair does: the game ends.
    static void fillTheBlock(MainScene& scene) {
        place(scene, 0, 0, true, 1, 5);
        place(scene, 1, 0, true, 1, 5);
        step(2);
        scene.updateBoard(false);
    }
    /// The first game of a fresh installation, its board shown.
    std::shared_ptr<MainScene> firstGame() {
        resetStatics();
        std::filesystem::remove_all(appFolder());
        auto scene = startGame<UndrawnScene>();
        wait(0.6);
        return scene;
    }
    /// When, after the tap on the chain, the game ends.
    enum class EndWhile { Queued, ComboShows };
    /// A first game with no score in which the chain is tapped; returns while the chain is queued (its
    /// clearing effect runs) or once its combo shows.
    std::shared_ptr<MainScene> clearAChain(EndWhile when) {
        auto scene = firstGame();
        auto tapped = chainOnFullBoard(*scene);
        EXPECT_TRUE(tapped->pieceMatched);
        tap(tapped->x + 20, tapped->y + 20);
        if (when == EndWhile::ComboShows) {
            for (int frame = 0; frame < 120 && scene->comboText->get_text().empty(); ++frame)
                step();
            EXPECT_EQ(scene->comboText->get_text(), "2 combo\n+4");
            EXPECT_EQ(scene->comboText->get_alpha(), 1);
        }
        return scene;
    }
    /// As clearAChain, then the game ends.
    std::shared_ptr<MainScene> endWithAChain(EndWhile when) {
        auto scene = clearAChain(when);
        fillTheBlock(*scene);
        EXPECT_TRUE(scene->gameIsOver);
        return scene;
    }
    /// A first game with no score that ends while the effect of a lone piece, tapped just before, runs:
    /// 4|6 lying at the top left over the 5 of a 5|9 and the 7 of a 7|1, on a board the filler covers
    /// otherwise; its cells are covered with filler as its effect starts.
    std::shared_ptr<MainScene> endWithALonePiece() {
        auto scene = firstGame();
        fillBoard(*scene, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}});
        auto lone = place(*scene, 0, 0, false, 4, 6);
        place(*scene, 0, 1, true, 5, 9);
        place(*scene, 1, 1, true, 7, 1);
        step(2);
        scene->updateBoard(false);
        EXPECT_TRUE(lone->pieceMatched);
        tap(lone->x + 20, lone->y + 20);
        place(*scene, 0, 0, false, 1, 5);
        step();
        scene->updateBoard(false);
        EXPECT_TRUE(scene->gameIsOver);
        return scene;
    }
    /// The combo text stands in for the score (a fresh scene's combo text is empty, at alpha 1).
    static bool comboShows(const MainScene& scene) {
        return scene.scoreText->get_alpha() != 1 ||
               (scene.comboText->get_alpha() != 0 && !scene.comboText->get_text().empty());
    }
    /// The stored value of key as the file on disk holds it, read afresh.
    static Dynamic onDisk(const std::string& key) {
        auto store = platform::SharedObject::getLocal("Quarrow/save");
        const Dynamic* value = store->data.get(key);
        return value ? *value : Dynamic();
    }
};

TEST_F(GameOverTest, OnlyPlacedPiecesTakeRoomAndTheGameEndsWhenNothingCanBeClearedOrPlaced) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> free;      // cells left free on a board of non-matching pieces
        std::function<void(MainScene&)> before;   // what happens once the board stands
        bool horizontalFits, verticalFits, ends;
    };
    const Case cases[] = {
        {"a full board", {}, nullptr, false, false, true},
        {"one free standing pair", {{5, 4}, {5, 5}}, nullptr, false, true, false},
        {"the horizontal piece missing", {}, [](MainScene& s) { s.hPiece = nullptr; }, true, false,
         false},
        {"the horizontal piece placed and not yet replaced", {{0, 0}, {1, 0}},
         [](MainScene& s) { s.hPiece->hasBeenPlayed = true; }, false, false, true},
        {"a fully matched piece", {{0, 0}, {1, 0}},
         [](MainScene& s) {
             // 2|4 over the 1|5 below it: both cells matched.
             place(s, 0, 0, false, 2, 4);
             step(2);
         },
         false, false, false},
        {"the only free pair under the dragged piece", {{2, 3}, {3, 3}},
         [](MainScene& s) {
             mouseDown(s.hPiece->x + 20, s.hPiece->y + 20);
             step();
             mouseMove(cellX(s, 2) + 20, cellY(s, 3) + 20);
             step();
             ASSERT_TRUE(s.hPiece->isSelected);
             ASSERT_EQ(s.hPiece->x, cellX(s, 2)) << "the dragged piece covers the free pair";
         },
         true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetStatics();
        auto scene = startGame<UndrawnScene>();
        wait(0.6);
        fillBoard(*scene, c.free);
        step(2);
        // Checked at once: the next frame would deal a missing or placed offered piece afresh.
        if (c.before) c.before(*scene);
        EXPECT_EQ(scene->canPlayHorizontalPiece(), c.horizontalFits);
        EXPECT_EQ(scene->canPlayVerticalPiece(), c.verticalFits);
        scene->updateBoard(false);
        EXPECT_EQ(scene->gameIsOver, c.ends);
        platform::Headless::mouseUp(0, 0);
    }
}

TEST_F(GameOverTest, TheEndRecordsANewBestAtOnceReportsItToPointsAndHappensOnce) {
    struct Case {
        const char* name;
        std::optional<int> storedBest;
        int score;
        bool newBest;
        const char* line;
    };
    const Case cases[] = {
        {"an equal score", 10, 10, false, "best: 10"},
        {"a higher score", 10, 11, true, "previous best: 10"},
        {"a first game with no score", std::nullopt, 0, false, "best: 0"},
        {"a first game with a score", std::nullopt, 1, true, "previous best: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetStatics();
        sounds.clear();
        std::filesystem::remove_all(appFolder()); // a fresh installation
        if (c.storedBest) {
            Data::write("normalScore", *c.storedBest);
            ASSERT_TRUE(Data::save("save"));
        }
        auto scene = startGame<UndrawnScene>();
        wait(0.6);
        fillBoard(*scene);
        step(2);
        scene->score = c.score;
        scene->updateBoard(false);
        ASSERT_TRUE(scene->gameIsOver);

        int best = c.storedBest.value_or(0);
        EXPECT_EQ(onDisk("normalScore"), c.newBest ? Dynamic(c.score) : (c.storedBest ? Dynamic(best) : Dynamic()))
            << "on disk as the game ends";
        EXPECT_EQ(onDisk("pieces"), Dynamic()) << "the game in progress is cleared";
        EXPECT_EQ(scene->hasHighScore, c.newBest);
        EXPECT_EQ(scene->titleHighScore, c.newBest ? c.score : best);
        EXPECT_EQ(scene->previousHighScore, best) << "the best the game started with";
        EXPECT_EQ(scene->face->get_currentAnim(), c.newBest ? "shouting" : "crying");
        EXPECT_EQ(scene->face2->get_currentAnim(), scene->face->get_currentAnim());
        EXPECT_EQ(leaderboard->calls,
                  c.newBest ? std::vector<std::string>{"reportScore Points " + std::to_string(c.score)}
                            : std::vector<std::string>{});
        EXPECT_EQ(count("gameOver"), 1);
        EXPECT_FALSE(scene->pauseButton->active) << "a finished game cannot be paused";
        EXPECT_EQ(scene->gameOverTextFlashTimer, MainScene::gameOverTextFlashRate);
        step();
        EXPECT_EQ(scene->tapToPauseText->get_text(), c.line);

        // Later evaluations of the finished board end nothing again.
        scene->updateBoard(false);
        scene->updateBoard(true);
        scene->gameOver();
        EXPECT_EQ(count("gameOver"), 1);
        EXPECT_EQ(leaderboard->calls.size(), c.newBest ? 1u : 0u);
    }
}

TEST_F(GameOverTest, AChainClearedAsTheGameEndsCountsInTheBestScore) {
    for (EndWhile when : {EndWhile::Queued, EndWhile::ComboShows}) {
        SCOPED_TRACE(when == EndWhile::Queued ? "queued" : "its combo shows");
        auto scene = endWithAChain(when);
        if (when == EndWhile::Queued) {
            std::vector<tessolin::PieceClear*> effects;
            EXPECT_FALSE(scene->getClass(effects).empty()) << "the chain was still clearing";
        }
        EXPECT_EQ(scene->score, 4);
        EXPECT_EQ(onDisk("normalScore"), Dynamic(4));
        EXPECT_TRUE(scene->hasHighScore);
        EXPECT_EQ(leaderboard->calls, std::vector<std::string>{"reportScore Points 4"});
        EXPECT_EQ(scene->face->get_currentAnim(), "shouting");
        step();
        EXPECT_EQ(scene->tapToPauseText->get_text(), "previous best: 0");
        EXPECT_EQ(scene->titleHighScoreText->get_text(), "high score: 4");
        wait(1.5);
        EXPECT_EQ(scene->score, 4) << "the effect that ends later scores nothing more";
    }
}

TEST_F(GameOverTest, AChainsEffectEndingAfterItsGameChangesNoFaceShakeOrSound) {
    // The effect of a chain tapped as its game ends runs on for about 0.8 s, a lone piece's for a frame
    // of its strip; each route is watched until the effect has ended, and a frame more.
    auto retry = [](MainScene& s) {
        wait(0.5);
        tap(*s.retryButton);
        EXPECT_FALSE(s.gameIsOver);
    };
    struct Route {
        const char* name;
        bool lone; // the piece tapped as the game ends, else a chain of two
        std::function<void(MainScene&)> go;
        const char* face; // the mascots' face all along
        int score;
        std::vector<int> waiting; // the chains still to be scored by their own effects
    };
    const Route routes[] = {
        {"the game stays over", false, [](MainScene&) {}, "shouting", 4, {}},
        {"a lone piece, the game staying over", true, [](MainScene&) {}, "shouting", 1, {}},
        {"a retry before the effect ends", false, retry, "idle", 0, {}},
        {"a retry, then a chain of the new game tapped before the effect ends", false,
         [&](MainScene& s) {
             retry(s);
             auto tapped = place(s, 0, 0, true, 2, 6);
             place(s, 1, 0, true, 3, 7);
             step(2);
             s.updateBoard(false);
             tap(tapped->x + 20, tapped->y + 20);
             EXPECT_EQ(tapped->get_scene(), nullptr) << "cleared";
         },
         "idle", 0, {2}},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        auto scene = route.lone ? endWithALonePiece() : endWithAChain(EndWhile::Queued);
        sounds.clear();
        std::vector<tessolin::PieceClear*> effects;
        std::vector<std::shared_ptr<quarrow::Entity>> ending; // the effects of the game that ended
        for (tessolin::PieceClear* effect : scene->getClass(effects))
            ending.push_back(effect->shared_from_this());
        ASSERT_FALSE(ending.empty()) << "the tapped pieces are still clearing";
        route.go(*scene);
        auto running = [&] {
            return std::any_of(ending.begin(), ending.end(), [](const auto& e) { return e->get_scene(); });
        };
        int otherFace = 0, shaking = 0;
        for (int frame = 0; frame < 90 && (frame == 0 || running()); ++frame) {
            step();
            if (scene->face->get_currentAnim() != route.face || scene->face2->get_currentAnim() != route.face)
                ++otherFace;
            std::vector<Piece*> pieces;
            for (Piece* piece : scene->getClass(pieces))
                if (piece->shakeTime > 0) ++shaking;
        }
        EXPECT_FALSE(running()) << "the effect has ended";
        EXPECT_EQ(otherFace, 0) << "frames with another face than " << route.face;
        EXPECT_EQ(shaking, 0) << "piece-frames of shaking";
        EXPECT_EQ(count("clearPieceFinish") + count("clearPieceFinishSmall"), 0) << "a chain's sound";
        EXPECT_EQ(scene->score, route.score);
        EXPECT_EQ(scene->comboList, route.waiting);
    }
}

TEST_F(GameOverTest, AtGameOverTheFinalScoreAndTheBestLineShowFromTheFirstFrame) {
    for (EndWhile when : {EndWhile::Queued, EndWhile::ComboShows}) {
        SCOPED_TRACE(when == EndWhile::Queued ? "queued" : "its combo shows");
        auto scene = endWithAChain(when);
        int hiddenBest = 0, comboFrames = 0;
        for (int frame = 0; frame < 200; ++frame) {
            step();
            if (scene->tapToPauseText->get_alpha() == 0) ++hiddenBest;
            if (comboShows(*scene)) ++comboFrames;
        }
        EXPECT_EQ(scene->tapToPauseText->get_text(), "previous best: 0");
        EXPECT_EQ(hiddenBest, 0) << "frames with the best line hidden";
        EXPECT_EQ(comboFrames, 0) << "frames with the combo in place of the final score";
    }
}

TEST_F(GameOverTest, ANewGameOpensOnItsScoreAndCaptionWithNoComboOfTheLastGame) {
    // Each route starts from a combo of the last game showing and ends with the click that starts the
    // new game, its frame run.
    struct Route {
        const char* name;
        bool gameEnds;
        std::function<void(MainScene&)> go;
    };
    const Route routes[] = {
        {"retry", true,
         [](MainScene& s) {
             wait(0.5);
             tap(*s.retryButton);
         }},
        {"quit, then new game", true,
         [](MainScene& s) {
             wait(0.5);
             tap(*s.menuButtonGameOver);
             wait(1.3);
             tap(*s.titleNewGameButton);
         }},
        {"pause, then new game", false,
         [](MainScene& s) {
             tap(*s.pauseButton);
             wait(1.3);
             tap(*s.titleNewGameButton);
         }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        auto scene = route.gameEnds ? endWithAChain(EndWhile::ComboShows) : clearAChain(EndWhile::ComboShows);
        route.go(*scene);
        ASSERT_FALSE(scene->gameIsOver);
        ASSERT_FALSE(scene->isPaused) << "the new game has started";
        int unclean = 0;
        for (int frame = 0; frame < 200; ++frame) {
            if (frame > 0) step();
            bool clean = scene->score == 0 && !comboShows(*scene) &&
                         scene->tapToPauseText->get_alpha() == 1 &&
                         scene->tapToPauseText->get_text() == "tap to pause";
            if (!clean) ++unclean;
        }
        EXPECT_EQ(unclean, 0) << "frames without the score and the caption, or with a combo";
    }
}

} // namespace
