// The saved game from end to end: paused and resumed through the title, carried over a restart of the
// program, cleared by a new game and by the end of a game; each store of the game is one write of the
// file, and a store with values of the wrong kind or out of range starts a clean, playable game.
#include "Board.h"
#include "Frames.h"
#include "GameFixture.h"
#include "Pointer.h"
#include "TestScenes.h"

#include "app/Main.h"
#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Text.h"
#include "engine/utils/Data.h"
#include "engine/utils/Dynamic.h"
#include "game/Button.h"
#include "game/MainScene.h"
#include "game/Piece.h"
#include "platform/Headless.h"
#include "platform/SharedObject.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <tuple>

using namespace gametest;
using quarrow::Data;
using quarrow::Dynamic;
using quarrow::DynamicObject;
using quarrow::QRW;
using tessolin::Main;
using tessolin::MainScene;
using tessolin::Piece;

namespace {

/// What a player would call the game: the board, the score, the flip state, the deal list and the
/// numbers of the offered pieces.
struct GameState {
    std::vector<std::tuple<double, double, bool, int, int>> placed; // x, y, standing, first, second
    int score = 0;
    int flipCountdown = 0;
    bool hasFlip = false;
    std::vector<int> numberList;
    std::pair<int, int> vertical, horizontal;
    bool operator==(const GameState&) const = default;

    static GameState of(const MainScene& scene) {
        GameState state;
        std::vector<Piece*> pieces;
        scene.getClass(pieces);
        for (const Piece* p : pieces)
            if (p->hasBeenPlayed) state.placed.emplace_back(p->x, p->y, p->isVertical, p->firstNumber, p->secondNumber);
        std::sort(state.placed.begin(), state.placed.end());
        state.score = scene.score;
        state.flipCountdown = scene.flipCountdown;
        state.hasFlip = scene.hasFlip;
        state.numberList = scene.numberList;
        state.vertical = {scene.vPiece->firstNumber, scene.vPiece->secondNumber};
        state.horizontal = {scene.hPiece->firstNumber, scene.hPiece->secondNumber};
        return state;
    }
};

/// Counts the times the store file is replaced (each save writes a temporary file and renames it).
class StoreWrites {
public:
    explicit StoreWrites(const std::filesystem::path& folder) : _fd(inotify_init1(IN_NONBLOCK)) {
        std::filesystem::create_directories(folder);
        inotify_add_watch(_fd, folder.c_str(), IN_MOVED_TO);
    }
    ~StoreWrites() { ::close(_fd); }
    StoreWrites(const StoreWrites&) = delete;
    StoreWrites& operator=(const StoreWrites&) = delete;

    /// The writes of save.sol since the last call.
    int take() {
        int writes = 0;
        alignas(inotify_event) char buffer[4096];
        ssize_t length;
        while ((length = ::read(_fd, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + length;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                if (event->len > 0 && std::string(event->name) == "save.sol") ++writes;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return writes;
    }

private:
    int _fd;
};

class SavedGameTest : public GameFixture {
protected:
    static constexpr double W = 1242;
    static constexpr double H = 2208;


    /// The store as the file on disk holds it, read afresh.
    static DynamicObject onDisk() { return platform::SharedObject::getLocal("Quarrow/save")->data; }
    static Dynamic onDisk(const std::string& key) {
        DynamicObject stored = onDisk();
        const Dynamic* value = stored.get(key);
        return value ? *value : Dynamic();
    }
    std::filesystem::path storeFolder() const { return appFolder() / "Quarrow"; }

    /// Stores keys before the program starts.
    static void store(const std::vector<std::pair<std::string, Dynamic>>& values) {
        for (const auto& [key, value] : values) Data::write(key, value);
        ASSERT_TRUE(Data::save("save"));
    }

    /// The record of a placed piece at a board cell (the board at its full size: cells of 180 from (81, 519)).
    static Dynamic record(Dynamic x, Dynamic y, Dynamic vert, Dynamic first, Dynamic second) {
        return DynamicObject{{"x", std::move(x)}, {"y", std::move(y)}, {"vert", std::move(vert)},
                             {"first", std::move(first)}, {"second", std::move(second)}};
    }
    static Dynamic atCell(int column, int row, Dynamic vert, Dynamic first, Dynamic second) {
        return record(81.0 + 180 * column, 519.0 + 180 * row, vert, first, second);
    }
    /// Every cell taken by flat 1|5 pieces but for one standing pair's place at column 5, rows 4 and 5.
    static Dynamic::Array boardFullButOnePair() {
        Dynamic::Array board;
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 6; column += 2)
                if (row < 4 || column < 4) board.push_back(atCell(column, row, false, 1, 5));
        board.push_back(atCell(4, 4, true, 1, 5));
        return board;
    }
    /// Resumes from the title a stored game on that board, with a 1|1 to put in the gap that matches
    /// nothing around it (so that the deal after it lands ends the game), and a 9|9 beside it; values
    /// adds to or overrides the stored keys.
    std::shared_ptr<UndrawnScene> resumeGameOneMoveFromItsEnd(
        const std::vector<std::pair<std::string, Dynamic>>& values = {}) {
        std::vector<std::pair<std::string, Dynamic>> keys{
            {"hasSeenTutorial", true},
            {"pieces", boardFullButOnePair()},
            {"currentVPiece", DynamicObject{{"first", 1}, {"second", 1}}},
            {"currentHPiece", DynamicObject{{"first", 9}, {"second", 9}}}};
        keys.insert(keys.end(), values.begin(), values.end());
        store(keys);
        auto scene = openGame<UndrawnScene>();
        wait(0.4);
        playFromTitle(*scene->titleResumeGameButton);
        wait(0.6);
        return scene;
    }

    /// Ends this run of the program and clears everything it held in memory, as an exit does.
    void quitProgram() {
        resetStatics();
    }

    /// Drags the offered vertical piece onto a cell and waits until it has landed and the next one slid in.
    static void placeVertical(MainScene& scene, int column, int row) {
        drag(*scene.vPiece, cellX(scene, column), cellY(scene, row));
        wait(0.6);
    }

    /// From the title: a click on the button, and the camera's move to the board.
    static void playFromTitle(const tessolin::Button& button) {
        tap(button);
        wait(1.3);
        ASSERT_EQ(QRW::screen->get_y(), 0) << "at the board";
    }
};

TEST_F(SavedGameTest, PauseAndResumeBringBackTheSameBoardScoreDeckCountdownAndOfferedPieces) {
    store({{"hasSeenTutorial", true}});
    auto scene = openGame<UndrawnScene>();
    wait(0.4); // the title's fade-in
    playFromTitle(*scene->titleNewGameButton);
    ASSERT_FALSE(scene->isPaused);

    // Five placements earn the flip, which is used; then a chain of two is cleared and scored.
    for (int column = 0; column < 5; ++column) placeVertical(*scene, column, 0);
    ASSERT_TRUE(scene->hasFlip);
    tap(scene->exclamation->get_x() + 20, scene->exclamation->get_y() + 20);
    ASSERT_FALSE(scene->hasFlip);
    auto a = place(*scene, 0, 4, true, 2, 6);
    place(*scene, 1, 4, true, 3, 7);
    step(2);
    scene->updateBoard(false);
    tap(a->x + 20, a->y + 20);
    wait(1.5);
    ASSERT_EQ(scene->score, 4);
    placeVertical(*scene, 5, 2);
    GameState played = GameState::of(*scene);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first pause" : "second pause");
        tap(*scene->pauseButton);
        wait(1.3);
        EXPECT_EQ(QRW::screen->get_y(), 568) << "at the title";
        Dynamic storedPieces = onDisk("pieces");
        const Dynamic::Array* pieces = storedPieces.asArray();
        ASSERT_NE(pieces, nullptr) << "the game is stored";
        EXPECT_EQ(pieces->size(), played.placed.size());
        EXPECT_EQ(onDisk("savedScore"), Dynamic(played.score));
        EXPECT_EQ(onDisk("flipCountdown"), Dynamic(played.flipCountdown));
        EXPECT_TRUE(scene->titleResumeGameButton->visible);

        playFromTitle(*scene->titleResumeGameButton);
        wait(0.6); // the offered pair slides in
        EXPECT_EQ(GameState::of(*scene), played);
        EXPECT_FALSE(scene->isPaused);
    }

    // Play goes on from the resumed board.
    placeVertical(*scene, 4, 2);
    EXPECT_EQ(scene->flipCountdown, played.flipCountdown - 1);
    EXPECT_EQ(GameState::of(*scene).placed.size(), played.placed.size() + 1);
}

TEST_F(SavedGameTest, ARestartOfTheProgramKeepsTheBestScoreTheSettingsAndTheGameInProgress) {
    store({{"normalScore", 25}});
    auto scene = openGame<UndrawnScene>();
    // A first run opens on the tutorial; its three pages lead to the title.
    ASSERT_EQ(QRW::screen->get_x(), -320);
    for (int page = 0; page < 3; ++page) tap(1.5 * W, -0.5 * H);
    wait(1.3);
    ASSERT_EQ(QRW::screen->get_x(), 0);
    ASSERT_EQ(QRW::screen->get_y(), 568);
    tap(*scene->titleSfxMuteButton);
    tap(*scene->titleMusicMuteButton);
    tap(*scene->titlePaletteButton);
    playFromTitle(*scene->titleNewGameButton);
    wait(0.6);
    placeVertical(*scene, 2, 2);
    placeVertical(*scene, 3, 3);
    GameState played = GameState::of(*scene);
    platform::Headless::focus(false); // the window loses focus before the program ends
    step();
    quitProgram();

    // The whole program again: splash, then the game scene.
    startApplication();
    wait(2.6);
    auto restarted = game();
    ASSERT_NE(restarted, nullptr);
    ASSERT_NE(restarted, scene);
    EXPECT_TRUE(restarted->hasSeenTutorial);
    EXPECT_EQ(QRW::screen->get_y(), 568) << "the title, the tutorial being seen";
    EXPECT_EQ(restarted->titleHighScore, 25);
    EXPECT_EQ(restarted->previousHighScore, 25);
    EXPECT_TRUE(Main::sfxIsMuted);
    EXPECT_TRUE(Main::musicIsMuted);
    EXPECT_EQ(Main::palette, 1);
    EXPECT_TRUE(restarted->titleResumeGameButton->visible);
    wait(0.4);
    playFromTitle(*restarted->titleResumeGameButton);
    wait(0.6);
    EXPECT_EQ(GameState::of(*restarted), played);
}

TEST_F(SavedGameTest, PlayingUntilNothingFitsEndsTheGameWithANewBestAndRetryStartsAfresh) {
    auto scene = resumeGameOneMoveFromItsEnd({{"normalScore", 25}, {"savedScore", 30}});
    ASSERT_EQ(GameState::of(*scene).placed.size(), 17u);
    ASSERT_EQ(scene->score, 30);

    placeVertical(*scene, 5, 4);
    ASSERT_TRUE(scene->gameIsOver) << "the last pair is taken and nothing is matched";
    EXPECT_EQ(count("gameOver"), 1);
    EXPECT_EQ(onDisk("normalScore"), Dynamic(30)) << "the new best is on disk";
    EXPECT_EQ(onDisk("pieces"), Dynamic()) << "the finished game is no longer stored";
    EXPECT_EQ(leaderboard->calls, std::vector<std::string>{"reportScore Points 30"});
    EXPECT_EQ(scene->tapToPauseText->get_text(), "previous best: 25");
    EXPECT_EQ(scene->titleHighScore, 30);
    EXPECT_TRUE(scene->highScoreImg->get_visible());
    EXPECT_TRUE(scene->retryButton->visible);

    tap(*scene->retryButton);
    EXPECT_FALSE(scene->gameIsOver);
    step(2);
    GameState fresh = GameState::of(*scene);
    EXPECT_TRUE(fresh.placed.empty()) << "a new game at once";
    EXPECT_EQ(fresh.score, 0);
    EXPECT_EQ(fresh.flipCountdown, 5);
    EXPECT_EQ(scene->previousHighScore, 30);
    EXPECT_EQ(scene->tapToPauseText->get_text(), "tap to pause");
    EXPECT_TRUE(scene->pauseButton->active);

    quitProgram();
    auto restarted = openGame<UndrawnScene>();
    EXPECT_EQ(restarted->titleHighScore, 30);
    EXPECT_FALSE(restarted->titleResumeGameButton->visible) << "no stored game to resume";
}

TEST_F(SavedGameTest, EachStoreOfTheGameIsOneWriteOfTheFile) {
    StoreWrites writes(storeFolder());
    store({{"normalScore", 3}});
    auto scene = startGame<UndrawnScene>();
    place(*scene, 0, 0, true, 1, 5);
    step(2);
    scene->score = 7;
    writes.take();

    platform::Headless::focus(false);
    step();
    EXPECT_EQ(writes.take(), 1) << "a focus loss in play";
    Dynamic storedPieces = onDisk("pieces");
    const Dynamic::Array* pieces = storedPieces.asArray();
    ASSERT_NE(pieces, nullptr);
    ASSERT_EQ(pieces->size(), 1u);
    const Dynamic& stored = (*pieces)[0];
    EXPECT_TRUE(stored["x"].isFloat() && stored["y"].isFloat()) << "positions keep their kind";
    EXPECT_EQ(stored["vert"], Dynamic(true));
    EXPECT_EQ(stored["first"], Dynamic(1));
    EXPECT_EQ(stored["second"], Dynamic(5));
    EXPECT_EQ(onDisk("savedScore"), Dynamic(7));
    EXPECT_EQ(onDisk("numberList"), Dynamic(Dynamic::Array(scene->numberList.begin(), scene->numberList.end())));
    EXPECT_TRUE(onDisk("currentVPiece").isObject());
    platform::Headless::focus(true);
    step();

    // The rest of the board, matching nothing: the game ends at the next evaluation.
    place(*scene, 1, 0, true, 9, 9);
    for (int row = 0; row < 6; ++row)
        for (int column = row < 2 ? 2 : 0; column < 6; column += 2) place(*scene, column, row, false, 1, 5);
    step(2);
    writes.take();
    scene->updateBoard(false);
    ASSERT_TRUE(scene->gameIsOver);
    EXPECT_EQ(writes.take(), 1) << "the end of a game with a new best";
    EXPECT_EQ(onDisk("normalScore"), Dynamic(7));

    platform::Headless::focus(false);
    step();
    EXPECT_EQ(writes.take(), 1) << "a focus loss after the end";
    EXPECT_EQ(onDisk("pieces"), Dynamic()) << "a finished game is not stored";
    EXPECT_EQ(onDisk("normalScore"), Dynamic(7));
}

TEST_F(SavedGameTest, APauseClickInTheFrameTheGameEndsLeavesTheNextGameOnTheBoardAndQuitWritesOnce) {
    // A board full but for one standing pair, and a 1|1 to put there that matches nothing around it: the
    // deal after it lands ends the game.
    auto scene = resumeGameOneMoveFromItsEnd();

    std::shared_ptr<Piece> last = scene->vPiece;
    drag(*last, cellX(*scene, 5), cellY(*scene, 4));
    ASSERT_TRUE(last->posTween->active);
    last->posTween->set_percent(0.99); // its snap ends in the next frame
    tap(*scene->pauseButton); // completed in the frame in which the piece lands and the game ends
    ASSERT_TRUE(last->hasBeenPlayed);
    ASSERT_TRUE(scene->gameIsOver);
    EXPECT_FALSE(scene->pauseButton->complete);
    wait(1.3);
    ASSERT_EQ(QRW::screen->get_y(), 568) << "the pause, handled before the game ended, went to the title";
    EXPECT_FALSE(scene->titleResumeGameButton->visible) << "the ended game is not offered";
    EXPECT_FALSE(scene->titleResumeGameButton->active);

    playFromTitle(*scene->titleNewGameButton);
    EXPECT_FALSE(scene->isPaused) << "the new game is not paused by the old click";
    EXPECT_FALSE(scene->cameraIsAtTitle);

    // That game ends too; "quit" stores once.
    StoreWrites writes(storeFolder());
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 6; column += 2) place(*scene, column, row, false, 1, 5);
    step(2);
    scene->updateBoard(false);
    ASSERT_TRUE(scene->gameIsOver);
    wait(0.5);
    writes.take();
    tap(*scene->menuButtonGameOver);
    EXPECT_EQ(writes.take(), 1);
    EXPECT_EQ(onDisk("pieces"), Dynamic());
    wait(1.3);
    EXPECT_EQ(QRW::screen->get_y(), 568);
}

TEST_F(SavedGameTest, LosingFocusInTheMiddleOfADragSendsThePieceBackAndStoresItAsOffered) {
    auto scene = startGame<UndrawnScene>();
    wait(0.6);
    std::shared_ptr<Piece> piece = scene->vPiece;
    std::pair<int, int> numbers{piece->firstNumber, piece->secondNumber};
    double grabX = piece->x + piece->width / 2.0;
    double grabY = piece->y + piece->height / 2.0;
    mouseDown(grabX, grabY);
    step();
    ASSERT_TRUE(piece->isSelected);
    // Held over a free cell, where a release would place it.
    mouseMove(cellX(*scene, 2) + piece->mouseOffsetX, cellY(*scene, 2) + piece->mouseOffsetY);
    step();
    sounds.clear();
    platform::Headless::focus(false); // the platform lets go of the button first
    step();
    wait(0.3);
    EXPECT_FALSE(piece->isSelected);
    EXPECT_FALSE(piece->hasBeenPlayed);
    EXPECT_EQ(piece->x, piece->startX) << "back in its hand";
    EXPECT_EQ(piece->y, piece->startY);
    EXPECT_TRUE(scene->vPiece == piece) << "still the offered piece";
    EXPECT_EQ(scene->flipCountdown, 5) << "no placement";
    EXPECT_EQ(count("returnPiece"), 1) << "as a rejected drop";
    EXPECT_EQ(onDisk("pieces"), Dynamic(Dynamic::Array{}));
    EXPECT_EQ(onDisk("currentVPiece"), Dynamic(DynamicObject{{"first", numbers.first}, {"second", numbers.second}}));

    quitProgram();
    auto restarted = startGame<UndrawnScene>();
    GameState state = GameState::of(*restarted);
    EXPECT_TRUE(state.placed.empty());
    EXPECT_EQ(state.vertical, numbers);
    EXPECT_EQ(state.flipCountdown, 5);
}

TEST_F(SavedGameTest, LosingFocusWhileADroppedPieceSnapsStoresTheGameAsOnceItHasLanded) {
    // The same drop, with the focus lost once the piece has landed and while it still snaps into its cell:
    // both stores restart the same game.
    GameState restarted[2];
    for (bool whileSnapping : {false, true}) {
        SCOPED_TRACE(whileSnapping ? "lost while snapping" : "lost once landed");
        std::filesystem::remove_all(appFolder());
        auto scene = startGame<UndrawnScene>();
        wait(0.6);
        std::shared_ptr<Piece> piece = scene->vPiece;
        drag(*piece, cellX(*scene, 2), cellY(*scene, 2));
        ASSERT_TRUE(piece->isCommitted);
        if (!whileSnapping) wait(0.5);
        ASSERT_EQ(piece->hasBeenPlayed, !whileSnapping);
        platform::Headless::focus(false);
        step();
        EXPECT_EQ(scene->flipCountdown, 4) << "one placement";
        quitProgram();
        restarted[whileSnapping] = GameState::of(*startGame<UndrawnScene>());
        ASSERT_EQ(restarted[whileSnapping].placed.size(), 1u);
        EXPECT_EQ(std::get<0>(restarted[whileSnapping].placed[0]), cellX(*game(), 2));
        EXPECT_EQ(std::get<1>(restarted[whileSnapping].placed[0]), cellY(*game(), 2));
        EXPECT_EQ(restarted[whileSnapping].flipCountdown, 4);
        quitProgram();
    }
    EXPECT_TRUE(restarted[0] == restarted[1]);
}

TEST_F(SavedGameTest, APieceDroppedWhileItSlidesInResumesOnTheCellItLandedOn) {
    // Grabbed mid-slide, the lying piece stands at a fraction of a pixel; dropped 53 to 60 pixels left of
    // column 5, it rounds to column 5 and is pulled back to column 4, the last it can lie in. Some of these
    // moments once left it a hair short of column 5 (half off the board), and the resume dropped it.
    for (int slideFrames : {7, 13, 16, 21}) {
        SCOPED_TRACE(::testing::Message() << "grabbed " << slideFrames << " frames into its slide");
        std::filesystem::remove_all(appFolder());
        auto scene = startGame<UndrawnScene>();
        step(slideFrames);
        std::shared_ptr<Piece> piece = scene->hPiece;
        ASSERT_TRUE(piece->posTween->active) << "still sliding in";
        double grabX = piece->x + 30, grabY = piece->y + 40;
        mouseDown(grabX, grabY);
        step();
        ASSERT_TRUE(piece->isSelected);
        mouseMove(950, cellY(*scene, 3) + piece->mouseOffsetY);
        step();
        mouseUp(950, cellY(*scene, 3) + piece->mouseOffsetY);
        step();
        wait(0.3);
        ASSERT_TRUE(piece->hasBeenPlayed);
        EXPECT_EQ(piece->x, cellX(*scene, 4));
        EXPECT_EQ(piece->y, cellY(*scene, 3));
        platform::Headless::focus(false);
        step();
        quitProgram();

        GameState resumed = GameState::of(*startGame<UndrawnScene>());
        ASSERT_EQ(resumed.placed.size(), 1u) << "every piece comes back";
        EXPECT_EQ(std::get<0>(resumed.placed[0]), cellX(*game(), 4));
        EXPECT_EQ(std::get<1>(resumed.placed[0]), cellY(*game(), 3));
        EXPECT_EQ(resumed.flipCountdown, 4);
        quitProgram();
    }
}

TEST_F(SavedGameTest, AnOfferedPieceThatIsMissingOrAlreadyOnTheBoardIsStoredAsNone) {
    auto scene = startGame<UndrawnScene>();
    wait(0.6);
    scene->reset(); // until the next deal neither offered piece exists
    scene->saveGame();
    EXPECT_EQ(onDisk("currentVPiece"), Dynamic());
    EXPECT_EQ(onDisk("currentHPiece"), Dynamic());
    step();
    ASSERT_NE(scene->vPiece, nullptr);
    scene->vPiece->hasBeenPlayed = true; // stored with the placed pieces, so not dealt a second time
    scene->saveGame();
    EXPECT_EQ(onDisk("currentVPiece"), Dynamic());
    EXPECT_EQ(onDisk("currentHPiece"),
              Dynamic(DynamicObject{{"first", scene->hPiece->firstNumber}, {"second", scene->hPiece->secondNumber}}));
}

TEST_F(SavedGameTest, ANewGameClearsTheStoredGameAndAnEmptyBoardKeepsItsFlipState) {
    store({{"hasSeenTutorial", true},
           {"pieces", Dynamic::array()},
           {"hasFlip", true},
           {"flipCountdown", -3},
           {"savedScore", 12},
           {"numberList", Dynamic::Array{4, 4, 5, 5}}});
    auto scene = openGame<UndrawnScene>();
    EXPECT_TRUE(scene->titleResumeGameButton->visible) << "an empty board is a stored game";
    wait(0.4);
    playFromTitle(*scene->titleResumeGameButton);
    EXPECT_TRUE(scene->hasFlip);
    EXPECT_EQ(scene->flipCountdown, -3);
    EXPECT_EQ(scene->score, 12);
    tap(*scene->pauseButton);
    wait(1.3);

    tap(*scene->titleNewGameButton);
    EXPECT_EQ(onDisk("pieces"), Dynamic());
    EXPECT_EQ(onDisk("savedScore"), Dynamic(0));
    EXPECT_EQ(onDisk("flipCountdown"), Dynamic(0));
    EXPECT_EQ(onDisk("hasFlip"), Dynamic(false));
    EXPECT_EQ(onDisk("numberList"), Dynamic());
    EXPECT_EQ(onDisk("currentVPiece"), Dynamic());
    EXPECT_EQ(onDisk("currentHPiece"), Dynamic());
    EXPECT_EQ(scene->flipCountdown, 5) << "nothing stored: the countdown starts at 5";
    EXPECT_FALSE(scene->hasFlip);
    EXPECT_EQ(scene->score, 0);
    step();
    EXPECT_EQ(scene->numberList.size(), 28u) << "a fresh deal list";
}

TEST_F(SavedGameTest, AStoreWithValuesOfTheWrongKindOrOutOfRangeStartsACleanPlayableGame) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::string fileText;                                 // when set, the file holds this text
        std::vector<std::pair<std::string, Dynamic>> values;  // else these values
        std::vector<std::tuple<int, int, bool, int, int>> restored; // column, row, standing, first, second
        int score, best, countdown;
        bool hasFlip;
        std::size_t dealListAfterDeal;
        std::set<std::string> reported = {}; // keys named by a trace line, once each
    };
    const Case cases[] = {
        {"text that is no store", "oy6:pieces", {}, {}, 0, 0, 5, false, 28},
        {"a string where the pieces belong",
         "",
         {{"pieces", "0,0,1,2,3"}, {"hasFlip", true}, {"flipCountdown", 2}},
         {},
         0, 0, 5, false, 28, {"pieces"}},
        {"records with values of the wrong kind, off the grid, off the board or on each other",
         "",
         {{"pieces",
           Dynamic::Array{
               atCell(0, 0, true, 2, 3),                       // kept
               atCell(1, 0, true, 0, 3),                       // a 0
               atCell(1, 0, true, 2, 10),                      // a 10
               atCell(1, 0, true, "3", 4),                     // a number as text
               atCell(1, 0, true, 3, 4.5),                     // a fraction
               record(81.0 + 180 + 7, 519.0, true, 3, 4),      // between cells
               record(nan, 519.0, true, 3, 4),                 // no position
               record(81.0 + 180 * 5, 519.0, false, 3, 4),     // lying over the right edge
               record(81.0, 519.0 + 180 * 5, true, 3, 4),      // standing over the bottom edge
               record(1.0, 519.0, true, 3, 4),                 // left of the board
               record(81.0 + 90, 519.0 + 90, true, 3, 4),      // a smaller screen's cell
               Dynamic(42),                                    // no record
               atCell(0, 1, false, 5, 6),                      // on the kept piece's lower cell
               record(81.0 + 360, 519.0 + 360, "yes", 7, 8),   // a flag as text: lying
           }},
          {"hasFlip", 1},
          {"flipCountdown", 100}},
         {{0, 0, true, 2, 3}, {2, 2, false, 7, 8}},
         0, 0, 5, false, 28, {"pieces", "hasFlip", "flipCountdown"}},
        {"scores and a countdown out of range",
         "",
         {{"pieces", Dynamic::array()}, {"savedScore", -5}, {"normalScore", 2000000000}, {"flipCountdown", -5000000}},
         {},
         0, 0, 5, false, 28, {"savedScore", "normalScore", "flipCountdown"}},
        {"scores and a countdown of the wrong kind",
         "",
         {{"pieces", Dynamic::array()}, {"savedScore", "12"}, {"normalScore", true}, {"flipCountdown", "3"},
          {"hasFlip", "true"}},
         {},
         0, 0, 5, false, 28, {"savedScore", "normalScore", "flipCountdown", "hasFlip"}},
        {"fractional and infinite numbers",
         "",
         {{"pieces", Dynamic::array()}, {"savedScore", 3.9}, {"normalScore", std::numeric_limits<double>::infinity()},
          {"flipCountdown", -2.5}, {"hasFlip", true}},
         {},
         3, 0, -2, true, 28, {"normalScore"}},
        {"a flip offered while the countdown still runs",
         "",
         {{"pieces", Dynamic::array()}, {"hasFlip", true}, {"flipCountdown", 3}},
         {},
         0, 0, 3, false, 28, {"hasFlip"}},
        {"a deal list of odd length", "", {{"numberList", Dynamic::Array{1, 2, 3, 4, 5}}}, {}, 0, 0, 5, false, 28,
         {"numberList"}},
        {"a deal list longer than a deck", "", {{"numberList", Dynamic::Array(34, Dynamic(5))}}, {}, 0, 0, 5, false, 28,
         {"numberList"}},
        {"a deal list of one piece", "", {{"numberList", Dynamic::Array{4, 5}}}, {}, 0, 0, 5, false, 30},
    };
    std::vector<std::string> traces;
    struct KeepTraces {
        platform::TraceSink before;
        ~KeepTraces() { platform::setTraceSink(before); }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quitProgram();
        // The exit gave traces back to standard output; this run's go to the list again.
        KeepTraces keep{platform::setTraceSink(
            [&traces](const char*, int, const std::string& message) { traces.push_back(message); })};
        std::filesystem::remove_all(appFolder());
        if (!c.fileText.empty())
            writeFile(storeFolder() / "save.sol", c.fileText);
        else
            store(c.values);
        traces.clear();
        auto scene = startGame<UndrawnScene>();
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "at start-up" : "after reset");
            std::vector<std::tuple<int, int, bool, int, int>> restored;
            std::vector<Piece*> pieces;
            scene->getClass(pieces);
            for (const Piece* p : pieces)
                if (p->hasBeenPlayed)
                    restored.emplace_back(static_cast<int>((p->x - 81) / 180), static_cast<int>((p->y - 519) / 180),
                                          p->isVertical, p->firstNumber, p->secondNumber);
            std::sort(restored.begin(), restored.end());
            EXPECT_EQ(restored, c.restored);
            EXPECT_EQ(scene->score, c.score);
            EXPECT_EQ(scene->previousHighScore, c.best);
            EXPECT_EQ(scene->flipCountdown, c.countdown);
            EXPECT_EQ(scene->hasFlip, c.hasFlip);
            EXPECT_EQ(scene->numberList.size(), c.dealListAfterDeal);
            scene->reset();
            step(2);
        }
        std::multiset<std::string> named;
        for (const std::string& line : traces) {
            std::size_t at = line.find("the stored \"");
            if (at == std::string::npos) continue;
            at += std::string("the stored \"").size();
            named.insert(line.substr(at, line.find('"', at) - at));
        }
        EXPECT_EQ(named, std::multiset<std::string>(c.reported.begin(), c.reported.end()))
            << "one line per unusable key, at start-up and reset together";

        // Still a game to play: a piece dropped on a free cell lands there.
        wait(0.6);
        std::shared_ptr<Piece> piece = scene->vPiece;
        placeVertical(*scene, 5, 0);
        EXPECT_TRUE(piece->hasBeenPlayed);
        EXPECT_EQ(piece->x, cellX(*scene, 5));
    }
}

} // namespace
