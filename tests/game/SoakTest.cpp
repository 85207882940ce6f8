// A long run of play: seeded random moves through the mouse for many games (drops on free and on taken
// cells, clears, flips, pauses, focus losses, retries, quits and restarts of the program), checking after
// every move that the board is a board. It is meant to run under the sanitizers too.
#include "Board.h"
#include "Frames.h"
#include "GameFixture.h"
#include "Pointer.h"

#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/graphics/Image.h"
#include "engine/utils/Data.h"
#include "game/Button.h"
#include "game/MainScene.h"
#include "game/Piece.h"
#include "platform/DisplayObject.h"
#include "platform/Headless.h"

#include <random>

using namespace gametest;
using quarrow::Data;
using quarrow::QRW;
using tessolin::MainScene;
using tessolin::Piece;

namespace {

/// Drawing has tests of its own and costs a hundred times the rest of a frame; one frame in sixty is
/// drawn, so that the drawing of the states met here still runs. The others leave the window empty, or
/// the window would show the last drawn frame again at the full cost.
class SoakScene : public MainScene {
public:
    void render() override {
        if (++_frames % 60 == 0)
            MainScene::render();
        else if (sprite)
            sprite->graphics().clear();
    }

private:
    int _frames = 0;
};

class SoakTest : public GameFixture {
protected:
    static constexpr int GAMES = 12;
    static constexpr int MAX_ACTIONS = 20000;
    static constexpr double W = 1242;
    static constexpr double H = 2208;

    std::mt19937 rng{20240611};
    std::shared_ptr<MainScene> scene;
    int restarts = 0;

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }


    /// Opens the program on the title, as a player who has seen the tutorial finds it.
    void openProgram(int seed) {
        Data::load("save");
        Data::write("hasSeenTutorial", true);
        Data::save("save");
        scene = openGame<SoakScene>(seed);
        wait(0.4);
    }
    /// From the title into play: the stored game when there is one, else a new one.
    void play() {
        tap(scene->titleResumeGameButton->visible ? *scene->titleResumeGameButton : *scene->titleNewGameButton);
        wait(1.3);
    }

    /// The board's cells taken by placed pieces, row by row.
    std::vector<int> takenCells() const {
        std::vector<int> taken(36, 0);
        std::vector<Piece*> pieces;
        scene->getClass(pieces);
        for (const Piece* p : pieces) {
            if (!p->hasBeenPlayed) continue;
            double columnAt = (p->x - scene->gridOriginX) / scene->cellWidth;
            double rowAt = (p->y - scene->gridOriginY) / scene->cellHeight;
            int column = static_cast<int>(std::lround(columnAt));
            int row = static_cast<int>(std::lround(rowAt));
            // A slide into place ends at its target up to the rounding of the tween's last step.
            EXPECT_NEAR(columnAt, column, 1e-9) << "a placed piece stands on a cell";
            EXPECT_NEAR(rowAt, row, 1e-9);
            int lastColumn = p->isVertical ? 5 : 4;
            int lastRow = p->isVertical ? 4 : 5;
            if (column < 0 || column > lastColumn || row < 0 || row > lastRow) {
                ADD_FAILURE() << "a placed piece off the board at " << column << ", " << row;
                continue;
            }
            ++taken[row * 6 + column];
            ++taken[p->isVertical ? (row + 1) * 6 + column : row * 6 + column + 1];
        }
        return taken;
    }

    void checkBoard() {
        for (int cell : takenCells()) ASSERT_LE(cell, 1) << "two placed pieces on one cell";
        ASSERT_GE(scene->score, 0);
        ASSERT_LE(scene->flipCountdown, 8);
        ASSERT_LE(scene->numberList.size(), 32u);
    }

    /// Drops an offered piece on a free place for it, or now and then on a taken or impossible one.
    void move() {
        bool vertical = chance(0.5);
        std::shared_ptr<Piece> piece = vertical ? scene->vPiece : scene->hPiece;
        if (!piece || piece->hasBeenPlayed) return;
        std::vector<int> taken = takenCells();
        std::vector<std::pair<int, int>> free;
        for (int row = 0; row < (vertical ? 5 : 6); ++row)
            for (int column = 0; column < (vertical ? 6 : 5); ++column) {
                int second = vertical ? (row + 1) * 6 + column : row * 6 + column + 1;
                if (!taken[row * 6 + column] && !taken[second]) free.emplace_back(column, row);
            }
        double x, y;
        if (free.empty() || chance(0.1)) {
            x = scene->gridOriginX + below(7) * scene->cellWidth - 60;
            y = scene->gridOriginY + below(7) * scene->cellHeight - 60;
        } else {
            auto [column, row] = free[below(static_cast<int>(free.size()))];
            x = cellX(*scene, column);
            y = cellY(*scene, row);
        }
        drag(*piece, x, y);
        step(below(40));
    }

    /// Taps one of the fully matched placed pieces, if any.
    void clear() {
        std::vector<Piece*> pieces;
        scene->getClass(pieces);
        std::erase_if(pieces, [](Piece* p) { return !p->hasBeenPlayed || !p->pieceMatched; });
        if (pieces.empty()) return;
        Piece* piece = pieces[below(static_cast<int>(pieces.size()))];
        tap(piece->x + 30, piece->y + 30);
        step(below(60));
    }

    void flip() {
        const quarrow::Image& icon = chance(0.5) ? *scene->exclamation : *scene->exclamation2;
        if (!icon.get_visible()) return;
        tap(icon.get_x() + icon.get_width() / 2.0, icon.get_y() + icon.get_height() / 2.0);
    }

    void pauseAndResume() {
        tap(*scene->pauseButton);
        wait(1.3);
        play();
    }

    void loseFocus() {
        platform::Headless::focus(false);
        step();
        platform::Headless::focus(true);
        step(below(10));
    }

    /// The program ends after losing focus and starts again; play goes on from the title.
    void restartProgram() {
        platform::Headless::focus(false);
        step();
        resetStatics();
        ++restarts;
        openProgram(1000 + restarts);
        play();
    }

    /// After the end: retry mostly, else quit to the title and start a new game there.
    void afterGameOver() {
        wait(0.5); // the panel slides in
        if (chance(0.7)) {
            tap(*scene->retryButton);
            step(40);
        } else {
            tap(*scene->menuButtonGameOver);
            wait(1.3);
            play();
        }
    }
};

TEST_F(SoakTest, ManyGamesOfRandomMovesRunWithoutFault) {
    openProgram(SEED);
    play();
    int games = 0;
    int moves = 0;
    for (int action = 0; action < MAX_ACTIONS && games < GAMES; ++action) {
        if (scene->gameIsOver) {
            ++games;
            afterGameOver();
            continue;
        }
        double roll = std::uniform_real_distribution<double>(0, 1)(rng);
        if (roll < 0.6) {
            move();
            ++moves;
        } else if (roll < 0.8) {
            clear();
        } else if (roll < 0.88) {
            flip();
        } else if (roll < 0.93) {
            loseFocus();
        } else if (roll < 0.95) {
            pauseAndResume();
        } else if (roll < 0.952) {
            restartProgram();
        } else {
            step(below(30));
        }
        checkBoard();
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(games, GAMES) << "games end within " << MAX_ACTIONS << " actions";
    EXPECT_GT(moves, games * 10);
    EXPECT_GT(restarts, 0) << "the run takes in a restart of the program";
}

} // namespace
