// The end of a game. The board's evaluation calls gameOver when nothing can be cleared and neither offered
// piece fits; it scores the chains still waiting, records a new best score (on disk and with the
// leaderboard "Points"), lets the mascots react, hands over to the game-over panel and clears the stored
// game in progress.
#include "game/MainScene.h"

#include "engine/graphics/Image.h"
#include "engine/utils/Data.h"
#include "engine/utils/Sfx.h"
#include "game/Button.h"
#include "game/Leaderboard.h"
#include "game/Sounds.h"

namespace tessolin {

void MainScene::gameOver() {
    // A game ends once: ending it again would repeat its sound, its report and its store write.
    if (gameIsOver) return;
    gameIsOver = true;
    // A chain cleared as the game ends belongs to its score, and so to the best it may set. Its combo
    // gives way at once: the final score shows beside the best line, which the combo's two lines would
    // run into.
    scoreWaitingChains();
    // Their effects run on for most of a second: ending after the game, they would shake the pieces
    // and change the mascots' faces for points already counted, or in the game a retry starts.
    disownClearingEffects();
    scoreFadeTweenFinish();
    if (pauseButton) {
        pauseButton->active = false;
        // An inactive button keeps its flag: a click completed in this frame would otherwise still be
        // there when a later game makes the button active again, and pause that game at once.
        pauseButton->complete = false;
    }
    if (exclamation) exclamation->set_visible(false);
    if (exclamation2) exclamation2->set_visible(false);
    hasFlip = false;
    if (score > previousHighScore) {
        // Goes to disk below, in the same write that clears the stored game: a write of its own would
        // also put the stale game in progress of the in-memory store back on disk for a moment.
        quarrow::Data::write("normalScore", score);
        titleHighScore = score;
        hasHighScore = true;
        playFaces("shouting");
        Leaderboard::current().reportScore("Points", score);
    } else {
        playFaces("crying");
    }
    gameOverTextFlashTimer = gameOverTextFlashRate;
    activateGameOverButtons(true);
    if (Sounds::sfxGameOver) Sounds::sfxGameOver->play();
    nullCurrentSave();
    // A pause handled earlier in this frame may have taken the camera to the title, offering the game as
    // stored; it is stored no more.
    if (titleNewGameButton && titleResumeGameButton) showResumeButton(false);
}

} // namespace tessolin
