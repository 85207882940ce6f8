// The larger texts of the game scene, each made by one function here with all that decides its picture,
// and the scene's fixed wording. The scene builds its texts with these functions, and
// MainScene::textMakers lists the same functions for a scene shown before it, which draws the texts
// ahead; so the two share every word and size. A text the scene makes elsewhere is drawn only when the
// scene lays it out.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quarrow {
class Text;
}

namespace tessolin::scenetexts {

/// Captions of the title's buttons.
inline constexpr const char* NEW_GAME = "new game";
inline constexpr const char* RESUME = "resume";
/// Captions of the game-over panel's buttons.
inline constexpr const char* RETRY = "retry";
inline constexpr const char* QUIT = "quit";
/// The caption above the score while a game runs.
inline constexpr const char* TAP_TO_PAUSE = "tap to pause";
/// The game-over panel's texts.
inline constexpr const char* GAME_OVER = "game over";
inline constexpr const char* NEW_HIGH_SCORE = "new high score!";
/// The tutorial's captions, page by page.
inline constexpr std::array<const char*, 3> TUTORIAL_CAPTIONS = {
    "place consecutive\nnumbers next\nto each other",
    "match both\nnumbers on a piece\nthen tap to clear",
    "clear multiple\npieces at once\nfor more points",
};

/// The combo display's two lines: the chain's length, then the points it scores.
std::string comboLines(int chain, int points);

/// "high score: " and the best score, as the title shows it.
std::string bestLine(int best);

/// The caption's line at a game's end: the best score before the game, called the previous best when
/// the game beat it.
std::string bestBeforeLine(bool beaten, int best);

/// The title's best-score line, centred on its position.
std::shared_ptr<quarrow::Text> titleBest(int best);
/// The game's name on the title, its lines centred on each other and the text on its position.
std::shared_ptr<quarrow::Text> titleName();
/// The caption of a tutorial page (an index of TUTORIAL_CAPTIONS), its lines centred on each other.
std::shared_ptr<quarrow::Text> tutorialCaption(std::size_t page);
/// The score above the board.
std::shared_ptr<quarrow::Text> score(int value);
/// The combo display that stands in for the score, empty until a combo; its lines centred on each other.
std::shared_ptr<quarrow::Text> combo();
/// The caption above the score, reading TAP_TO_PAUSE.
std::shared_ptr<quarrow::Text> caption();
/// A piece's number, centred on its position; every piece's numbers share the pictures drawn ahead by
/// digitsToShare.
std::shared_ptr<quarrow::Text> digit(int value);
/// A text of the game-over panel (GAME_OVER, NEW_HIGH_SCORE), hidden until the panel shows it.
std::shared_ptr<quarrow::Text> panelText(const std::string& text);

/// Makers of the larger texts that building the scene and its first frame lay out, in that order, each
/// making one as the scene will from the store as it is.
std::vector<std::function<std::shared_ptr<quarrow::Text>()>> laidOutByTheFirstFrame();
/// Makers of the pieces' numbers, 1 to 9, whose pictures the pieces share (quarrow::Text::sharePicture).
std::vector<std::function<std::shared_ptr<quarrow::Text>()>> digitsToShare();

} // namespace tessolin::scenetexts
