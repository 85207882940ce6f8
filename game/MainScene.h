// The puzzle game: the splash scene hands over to MainScene, in which the title, the tutorial and the
// board lie side by side. Each frame the scene deals pieces, lets the player drag them onto the 6 × 6
// board, re-evaluates the board after every change (cells that differ by one from a neighbour of another
// piece are matched), removes tapped chains of matched pieces and scores n² for a chain of n.
#pragma once

#include "engine/Entity.h"
#include "engine/Scene.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {
class Image;
class MultiVarTween;
class NumTween;
class Sfx;
class Spritemap;
class Text;
class VarTween;
} // namespace quarrow

namespace platform {
class Event;
}

namespace tessolin {

class Button;
class Piece;

/// The two numbers of an offered piece as the saved game keeps them.
struct OfferedPiece {
    /// The top or left number.
    int first = 0;
    /// The bottom or right number.
    int second = 0;
};

/// What a game in play has on top of the built scene, at the values each game starts with: the scene
/// starts with them and reset puts every one of them back at once, so that a field added here cannot be
/// forgotten there.
struct PlayState {
    /// Placements between two flips when a game starts or a stored countdown is unreadable.
    static constexpr int DEFAULT_FLIP_COUNTDOWN = 5;

    /// The dealt vertical piece, or null until the next deal.
    std::shared_ptr<Piece> vPiece;
    /// The dealt horizontal piece, or null until the next deal.
    std::shared_ptr<Piece> hPiece;

    /// Pieces removed in the current removal pass.
    int currentCombo = 0;
    /// Score of the running game.
    int score = 0;
    /// Best score stored when the board was built or reset.
    int previousHighScore = 0;
    /// Play input is off.
    bool isPaused = false;
    /// The game has ended.
    bool gameIsOver = false;
    /// The ended game set a new best score.
    bool hasHighScore = false;
    /// A flip is available.
    bool hasFlip = false;
    /// Placements left until a flip is available; may go below 0.
    int flipCountdown = DEFAULT_FLIP_COUNTDOWN;
    /// Matched pieces at the last evaluation.
    int pieceMatchCount = 0;
    /// Matched cells at the last evaluation.
    int chunkMatchCount = 0;
    /// Seconds until matched pieces shine again.
    double pieceShineTimer = 0;
    /// The player drags a dealt piece.
    bool isHoldingPiece = false;

    /// Last idle face: 0 "idle", 1 "blink".
    int lastRandomFace = 0;
    /// The right hand is at rest.
    bool rightArmIsAtOrigin = true;
    /// The left hand is at rest.
    bool leftArmIsAtOrigin = true;
    /// The right hand's grab sound was played for the piece it holds.
    bool rightArmHasPlayedGrabSound = false;
    /// The left hand's grab sound was played for the piece it holds.
    bool leftArmHasPlayedGrabSound = false;
    /// Seconds until the game-over texts change colour phase.
    double gameOverTextFlashTimer = 0;
};

class MainScene : public quarrow::Scene, public PlayState {
public:
    /// Seconds between colour swaps of the game-over texts.
    static constexpr double gameOverTextFlashRate = 0.3;
    /// Seconds between two shines of the matched pieces.
    static constexpr double pieceShineRate = 6.0;

    /// A 6 × 6 board with a flip countdown of 5; everything else is built by begin.
    MainScene();
    ~MainScene() override;

    // ---- Board geometry and dealing ----

    /// Side of one cell: 90, 105 or 180.
    int cellWidth = 0;
    /// Equal to cellWidth.
    int cellHeight = 0;
    /// Left edge of the board.
    double gridOriginX = 0;
    /// Top edge of the board.
    double gridOriginY = 0;
    /// Board columns.
    int gridWidth = 6;
    /// Board rows.
    int gridHeight = 6;
    /// Right edge of the board.
    double gridXMax = 0;
    /// Bottom edge of the board.
    double gridYMax = 0;
    /// The last column a piece can lie in: a lying piece's second cell takes the column after it.
    int lastColumn(bool vertical) const { return gridWidth - (vertical ? 1 : 2); }
    /// The last row a piece can lie in: a standing piece's second cell takes the row below it.
    int lastRow(bool vertical) const { return gridHeight - (vertical ? 2 : 1); }
    /// Left edge of a column.
    double columnX(int column) const { return gridOriginX + column * cellWidth; }
    /// Top edge of a row.
    double rowY(int row) const { return gridOriginY + row * cellHeight; }
    /// The column whose left edge lies nearest x (half a cell rounds right), among those a piece can lie in.
    int nearestColumn(double x, bool vertical) const;
    /// The row whose top edge lies nearest y (half a cell rounds down), among those a piece can lie in.
    int nearestRow(double y, bool vertical) const;
    /// The invisible entity of type "grid" whose box is the board.
    std::shared_ptr<quarrow::Entity> gridEntity;
    /// The 36 cell dots, column by column.
    std::vector<std::shared_ptr<quarrow::Image>> gridDotList;
    /// Grows the dots from 0 to 1.
    std::shared_ptr<quarrow::NumTween> gridScaleTween;
    /// Numbers still to deal; dealing takes from the end.
    std::vector<int> numberList;
    /// Probe pieces far off the board for the fit tests.
    std::shared_ptr<Piece> testHPiece;
    /// See testHPiece.
    std::shared_ptr<Piece> testVPiece;
    /// The vertical piece to deal first after loading a saved game.
    std::optional<OfferedPiece> savedVPiece;
    /// The horizontal piece to deal first after loading a saved game.
    std::optional<OfferedPiece> savedHPiece;
    /// Hide the next dealt pair and both hands until the camera arrives.
    bool makeFirstTwoPiecesInvisible = false;
    /// The dots' growth has been started for this game.
    bool hasTweenedDots = false;
    /// The first pair's slide-in has been started for this game.
    bool hasTweenedArms = false;
    /// Band above the board.
    std::shared_ptr<quarrow::Image> topBanner;
    /// Shade strip of the top band.
    std::shared_ptr<quarrow::Image> topBannerShadow;
    /// Band below the board.
    std::shared_ptr<quarrow::Image> bottomBanner;
    /// Shade strip of the bottom band.
    std::shared_ptr<quarrow::Image> bottomBannerShadow;

    // ---- Play state, evaluation and score ----

    /// Chain lengths waiting to be scored, oldest first.
    std::vector<int> comboList;
    /// Score display.
    std::shared_ptr<quarrow::Text> scoreText;
    /// Its shadow.
    std::shared_ptr<quarrow::Text> scoreTextShadow;
    /// Combo display.
    std::shared_ptr<quarrow::Text> comboText;
    /// Its shadow.
    std::shared_ptr<quarrow::Text> comboTextShadow;
    /// "tap to pause"; the best-score line at game over.
    std::shared_ptr<quarrow::Text> tapToPauseText;
    /// Cover over the score area.
    std::shared_ptr<quarrow::Image> scoreFade;
    /// Fades scoreFade; its end calls scoreFadeTweenFinish.
    std::shared_ptr<quarrow::VarTween> scoreFadeTween;

    // ---- Screens the board shares the scene with (built by the title, flows and mascot code) ----

    /// Pause button.
    std::shared_ptr<Button> pauseButton;
    /// Game-over "retry".
    std::shared_ptr<Button> retryButton;
    /// Game-over "quit".
    std::shared_ptr<Button> menuButtonGameOver;
    /// "game over" and its shadow; null until the game-over panel first shows.
    std::shared_ptr<quarrow::Text> gameOverImg;
    /// See gameOverImg.
    std::shared_ptr<quarrow::Text> gameOverImgShadow;
    /// "new high score!" and its shadow.
    std::shared_ptr<quarrow::Text> highScoreImg;
    /// See highScoreImg.
    std::shared_ptr<quarrow::Text> highScoreImgShadow;
    /// Slide of the game-over panel.
    std::shared_ptr<quarrow::NumTween> gameOverButtonsPosTween;
    /// Mascot face on the cat head.
    std::shared_ptr<quarrow::Spritemap> face;
    /// Mascot face on the bear head.
    std::shared_ptr<quarrow::Spritemap> face2;
    /// Cat head.
    std::shared_ptr<quarrow::Image> head1;
    /// Bear head.
    std::shared_ptr<quarrow::Image> head2;
    /// Flip icon above face.
    std::shared_ptr<quarrow::Image> exclamation;
    /// Flip icon above face2.
    std::shared_ptr<quarrow::Image> exclamation2;
    /// Hand holding vPiece.
    std::shared_ptr<quarrow::Spritemap> rightArm;
    /// Hand holding hPiece.
    std::shared_ptr<quarrow::Spritemap> leftArm;
    /// Returns the right hand to rest.
    std::shared_ptr<quarrow::MultiVarTween> rightArmPosTween;
    /// Rest position of the right hand, x.
    double rightArmOriginX = 0;
    /// Rest position of the right hand, y.
    double rightArmOriginY = 0;
    /// Returns the left hand to rest.
    std::shared_ptr<quarrow::MultiVarTween> leftArmPosTween;
    /// Rest position of the left hand, x.
    double leftArmOriginX = 0;
    /// Rest position of the left hand, y.
    double leftArmOriginY = 0;
    /// Colour phase of the game-over texts.
    bool gameOverTextFlash = false;
    /// Moves the camera between screens; null until the title makes it.
    std::shared_ptr<quarrow::MultiVarTween> cameraTween;
    /// The camera is at the title.
    bool cameraIsAtTitle = false;
    /// The tutorial was finished once.
    bool hasSeenTutorial = false;
    /// The store is loaded as the scene is to read it (the splash loaded it): building the scene does
    /// not read its file again. Otherwise the title reads it first.
    bool storeLoaded = false;

    // ---- Title and tutorial ----

    /// Title "new game".
    std::shared_ptr<Button> titleNewGameButton;
    /// Title "resume"; shown only while a game is stored.
    std::shared_ptr<Button> titleResumeGameButton;
    /// Title sound switch (on while sounds play).
    std::shared_ptr<Button> titleSfxMuteButton;
    /// Title music switch (on while music plays).
    std::shared_ptr<Button> titleMusicMuteButton;
    /// Title button that moves to the next palette.
    std::shared_ptr<Button> titlePaletteButton;
    /// Title button that opens the tutorial.
    std::shared_ptr<Button> titleTutorialButton;
    /// Best score shown on the title.
    int titleHighScore = 0;
    /// "high score: N" on the title.
    std::shared_ptr<quarrow::Text> titleHighScoreText;
    /// Its shadow.
    std::shared_ptr<quarrow::Text> titleHighScoreTextShadow;
    /// The game's name on the title.
    std::shared_ptr<quarrow::Text> titleText;
    /// Its shadow.
    std::shared_ptr<quarrow::Text> titleTextShadow;
    /// Cover over the title that fades out when the scene opens.
    std::shared_ptr<quarrow::Image> fadeRect;
    /// Fades fadeRect; its end calls fadeComplete.
    std::shared_ptr<quarrow::VarTween> fadeTween;
    /// Title bear: the record.
    std::shared_ptr<quarrow::Spritemap> bearRecord;
    /// Title bear: the body.
    std::shared_ptr<quarrow::Spritemap> bearBody;
    /// Title bear: the head.
    std::shared_ptr<quarrow::Spritemap> bearHead;
    /// Title bear: the face.
    std::shared_ptr<quarrow::Image> bearFace;
    /// Title bear: the headphones' inner part.
    std::shared_ptr<quarrow::Image> bearHeadphoneInner;
    /// Title bear: the headphones' outer part.
    std::shared_ptr<quarrow::Image> bearHeadphoneOuter;
    /// Tutorial picture, back layer; shows the page.
    std::shared_ptr<quarrow::Spritemap> tutorialBackground;
    /// Tutorial picture, front layer; shows the page.
    std::shared_ptr<quarrow::Spritemap> tutorialForeground;
    /// Current tutorial page, 0 to 2.
    int tutorialFrame = 0;
    /// The tutorial caption shown: the current page's.
    std::shared_ptr<quarrow::Text> tutorialText;

    // ---- Lifecycle ----

    /// Builds the title, then the board screen.
    void begin() override;
    /// Releases the shared sparkle effect.
    void end() override;
    /// One frame, in fifteen ordered steps.
    void update() override;
    /// Scores waiting chains silently and stores the game (or clears the stored one of a finished game).
    void focusLost() override;

    /// Builds the title and tutorial screens.
    virtual void titleInit();
    /// Builds the board screen and loads the saved game; deals nothing.
    virtual void init();
    /// Starts a game from the save store.
    virtual void reset(bool hideFirstPieces = true);
    /// Per-frame title work.
    virtual void titleUpdate();
    /// Stores the game in progress: one write of the store file.
    virtual void saveGame();
    /// Puts the placed pieces and the flip state into the store's memory, for saveGame to write.
    virtual void savePieces();
    /// Puts the score into the store's memory, for saveGame to write.
    virtual void saveScore();
    /// Reads the stored score (0 when it is not a score).
    virtual void loadScore();
    /// Puts the deal list and the offered pieces into the store's memory, for saveGame to write.
    virtual void saveNumberList();
    /// Places the stored pieces on the board, dropping records that are no piece on free cells, and
    /// takes the stored flip state.
    virtual void populatePiecesFromSave();
    /// Clears the stored game (the best score and the settings stay), in one write.
    virtual void nullCurrentSave();
    /// Re-evaluates the board: matched cells and pieces, the placement sounds and faces when playSound,
    /// then the game-over test.
    virtual void updateBoard(bool playSound = true);
    /// Refreshes every placed cell's match; returns the matched count.
    virtual int updateChunks();
    /// Refreshes every piece's pieceMatched; returns the matched count.
    virtual int checkForClearablePieces();
    /// Scores the oldest waiting chain: n² points, the combo display for n ≥ 2, a shake when shake is set
    /// and the sounds and faces when sound is set.
    virtual void updateScore(bool shake = false, bool sound = true);
    /// A fresh shuffled deal list: 2 to 8 four times each, 1 and 9 twice each.
    virtual std::vector<int> makeNumberList();
    /// Ends the game: scores every waiting chain and ends the combo display, then records a new best.
    virtual void gameOver();
    /// Deals missing pieces, then drives the hands.
    virtual void updatePieces();
    /// Turns every placed piece around.
    virtual void flipAllPieces();
    /// Some empty pair of cells takes a horizontal piece (a missing offered piece counts as fitting).
    virtual bool canPlayHorizontalPiece();
    /// Some empty pair of cells takes a vertical piece.
    virtual bool canPlayVerticalPiece();
    /// Applies the palette to the board screen.
    virtual void updateEntityColors();
    /// Applies the palette to the title and tutorial.
    virtual void updateTitleEntityColors();
    /// Colours the flashing game-over texts.
    virtual void updateGameOverTextColors();
    /// Pause, retry and quit.
    virtual void checkButtons();
    /// The title's buttons.
    virtual void checkTitleButtons();
    /// Prepares the game-over panel.
    virtual void activateGameOverButtons(bool tween);
    /// Lays out the game-over panel.
    virtual void updateButtonPositions();
    /// Every matched piece shines.
    virtual void piecesPlayShineAnimation();
    /// End of the combo display: the score shows again.
    virtual void scoreFadeTweenFinish();
    /// End of the title fade: the faded cover is no longer drawn.
    virtual void fadeComplete();
    /// Camera to the board.
    virtual void moveToGame();
    /// Camera to the title.
    virtual void moveToTitle(bool tween = false, bool save = false);
    /// Camera to the tutorial.
    virtual void moveToTutorial(bool tween);
    /// End of a camera move.
    virtual void cameraTweenFinish(platform::Event& event);

    /// Both faces play the animation (an animation already playing continues).
    virtual void playFaces(const std::string& animation);
    /// The faces' reaction to an evaluation with sound: pieces and chunks against the previous counts.
    virtual void faceReaction(int pieces, int chunks);
    /// The second half of updatePieces: the hands follow their pieces.
    virtual void updateHands();
    /// Scores, silently, every chain that is cleared and waiting: the one removed in this frame and all
    /// queued ones.
    virtual void scoreWaitingChains();
    /// The clearing effects still running end as they look, scoring nothing and leaving the faces, the
    /// pieces and the sounds alone.
    void disownClearingEffects();

    /// The camera tween's progress; not a number before the first camera move.
    double cameraPercent() const;
    /// The volume the frame update gives the music now: the camera's progress, or 1 before any move.
    double musicLevel() const;
    /// The offered piece stored under key, when its two numbers are both 1 to 9.
    static std::optional<OfferedPiece> readOfferedPiece(const std::string& key);
    /// The stored deal list, when it is an array of at most 32 whole numbers 1 to 9 that deals whole
    /// pieces (an even count); else none.
    static std::optional<std::vector<int>> readNumberList();
    /// The score stored under key ("normalScore", "savedScore"): a number from 0 to maxStoredScore,
    /// truncated; anything else gives 0.
    static int readStoredScore(const std::string& key);
    /// Makers of the larger texts that building this scene and its first frame lay out, in that order,
    /// each making one as the scene will from the store as it is, with the functions the scene makes
    /// them with (SceneTexts.h): a scene shown before this one draws them ahead at its leisure and keeps
    /// their pictures for this one (quarrow::Text::keepPicture).
    static std::vector<std::function<std::shared_ptr<quarrow::Text>()>> textMakers();

    /// Stored scores above this are taken as damage: play never gets near it, and the sums of play stay
    /// far inside Int.
    static constexpr int maxStoredScore = 1000000000;

protected:
    /// The pause and game-over buttons.
    virtual void initBoardButtons();
    /// The game-over panel's slide.
    virtual void initGameOverPanel();
    /// The game-over texts, hidden, once: when the panel first shows.
    void makeGameOverTexts();
    /// Faces and heads, then the flip icons.
    virtual void initMascots();
    /// The two hands and their tweens.
    virtual void initHands();

private:
    void buildTitleButtons();
    void buildBear();
    void buildTitleTexts();
    void buildTutorial();
    void readSettings();
    void turnTutorialPage();
    void showTutorialCaption(int page);
    void drawTutorialCaptionsAhead();
    /// The camera rests on the tutorial.
    bool tutorialShows() const;
    void showResumeButton(bool stored);
    void keepSwitchesInStep();
    void applyGroupVolumes();
    void moveCamera(double x, double y);
    /// Stops from and, unless it plays already, loops to from musicLevel().
    void switchMusic(const std::shared_ptr<quarrow::Sfx>& from, const std::shared_ptr<quarrow::Sfx>& to);
    void tapFlipIcons();
    void offerFlip();
    void buildBoard();
    void buildBands();
    void buildDots();
    void buildTexts();
    void layOutTexts();
    std::shared_ptr<Piece> deal(std::shared_ptr<Piece>& piece, std::optional<OfferedPiece>& saved, bool vertical,
                                double x, double y);
    int takeNumber();

    std::vector<Piece*> _shining; ///< the shine's list of pieces, kept so that a shine allocates nothing
    /// The tutorial's caption of each page once made; tutorialText is the one shown, by the holder.
    std::vector<std::shared_ptr<quarrow::Text>> _tutorialCaptions;
    std::shared_ptr<quarrow::Entity> _tutorialCaptionHolder;
    /// Pages below this had their captions drawn ahead or made.
    std::size_t _captionsDrawnAhead = 1;
    /// Frames the tutorial has rested on its first page.
    int _firstPageFrames = 0;
};

} // namespace tessolin
