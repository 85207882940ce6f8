// The saved game: the game in progress (placed pieces, offered pieces, deal list, score, flip state) is
// written to the store "save" in one write when the player leaves the board or the window loses focus,
// cleared when a game ends or a new one starts, and read back by init and by reset, which starts every
// game. Everything read back is checked first: the file is outside the program's control, so a value of
// the wrong kind or out of range counts as missing, and no stored content can break the board.
#include "game/MainScene.h"

#include "engine/QRW.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/Text.h"
#include "engine/tweens/NumTween.h"
#include "engine/tweens/VarTween.h"
#include "engine/utils/Data.h"
#include "engine/utils/MathUtil.h"
#include "engine/utils/Sfx.h"
#include "game/Button.h"
#include "game/Piece.h"
#include "game/SceneTexts.h"
#include "game/Sounds.h"
#include "game/StoredValues.h"

#include <cmath>
#include <vector>

namespace tessolin {

using quarrow::Data;
using quarrow::Dynamic;
using quarrow::DynamicObject;

namespace {

// The countdown starts at 8 at most and drops by one per placement; far below anything play reaches, a
// stored value is damage (and counting down from it could leave the Int range).
constexpr int MIN_STORED_COUNTDOWN = -1000000;
constexpr int MAX_STORED_COUNTDOWN = 8;
// A stored position is a cell corner when it lies this close to one.
constexpr double CELL_TOLERANCE = 1e-6;

// The column (or row) whose corner the stored coordinate names, when it names one of 0 to last.
std::optional<int> storedCell(const Dynamic& value, double origin, int cell, int last) {
    if (!value.isNumber()) return std::nullopt;
    double index = (value.asNumber() - origin) / cell;
    if (!std::isfinite(index)) return std::nullopt;
    double nearest = std::round(index);
    if (std::fabs(index - nearest) > CELL_TOLERANCE / cell || nearest < 0 || nearest > last) return std::nullopt;
    return static_cast<int>(nearest);
}

// The record of an offered piece; null for none, and for one that already lies on the board (it is
// stored with the placed pieces and must not be dealt a second time).
Dynamic offeredRecord(const std::shared_ptr<Piece>& piece) {
    if (!piece || piece->isOnBoard()) return Dynamic();
    return DynamicObject{{"first", piece->firstNumber}, {"second", piece->secondNumber}};
}

} // namespace

// ---- Reading the store ----

int MainScene::readStoredScore(const std::string& key) {
    return stored::truncated(key, 0, maxStoredScore, 0);
}

void MainScene::loadScore() { score = readStoredScore("savedScore"); }

void MainScene::populatePiecesFromSave() {
    Dynamic storedPieces = Data::read("pieces");
    const Dynamic::Array* records = storedPieces.asArray();
    if (!records) {
        if (!storedPieces.isNull()) stored::reportIgnored("pieces");
        hasFlip = false;
        return;
    }
    int dropped = 0;
    // Cells taken by the pieces restored so far: a record that overlaps one of them is dropped.
    std::vector<bool> taken(static_cast<std::size_t>(gridWidth * gridHeight), false);
    auto cellIndex = [this](int column, int row) { return static_cast<std::size_t>(row * gridWidth + column); };
    for (const Dynamic& record : *records) {
        bool vertical = record["vert"].asBool(false);
        std::optional<int> column = storedCell(record["x"], gridOriginX, cellWidth, lastColumn(vertical));
        std::optional<int> row = storedCell(record["y"], gridOriginY, cellHeight, lastRow(vertical));
        std::optional<int> first = stored::wholeNumber(record["first"], 1, 9);
        std::optional<int> second = stored::wholeNumber(record["second"], 1, 9);
        if (!record.isObject() || !column || !row || !first || !second) {
            ++dropped;
            continue;
        }
        std::size_t firstCell = cellIndex(*column, *row);
        std::size_t secondCell = vertical ? cellIndex(*column, *row + 1) : cellIndex(*column + 1, *row);
        if (taken[firstCell] || taken[secondCell]) {
            ++dropped;
            continue;
        }
        taken[firstCell] = taken[secondCell] = true;
        auto piece = Piece::create(columnX(*column), rowY(*row), vertical, *first, *second);
        piece->hasBeenPlayed = true;
        add(piece);
    }
    if (dropped > 0)
        stored::reportIgnored("pieces", std::to_string(dropped) + " of its records are no pieces on free cells");
    flipCountdown = stored::truncated("flipCountdown", MIN_STORED_COUNTDOWN, MAX_STORED_COUNTDOWN,
                                      DEFAULT_FLIP_COUNTDOWN);
    // Play offers a flip only once the countdown has run out; anything else would be a free flip.
    hasFlip = stored::flag("hasFlip");
    if (hasFlip && flipCountdown > 0) {
        stored::reportIgnored("hasFlip", "no flip is due at a countdown of " + std::to_string(flipCountdown));
        hasFlip = false;
    }
}

// ---- Writing the store ----

void MainScene::saveGame() {
    // One write of the file for the whole game: a save interrupted half-way must not leave a board from
    // one moment beside a deal list or score from another.
    savePieces();
    saveScore();
    saveNumberList();
    Data::save("save");
}

void MainScene::savePieces() {
    std::vector<Piece*> pieces;
    getClass(pieces);
    Dynamic::Array records;
    for (const Piece* piece : pieces) {
        if (!piece->isOnBoard()) continue;
        // A piece still snapping into its cells is stored where it lands: its placement already counted.
        bool landing = !piece->hasBeenPlayed;
        records.push_back(DynamicObject{{"x", landing ? piece->landingX : piece->x},
                                        {"y", landing ? piece->landingY : piece->y},
                                        {"vert", piece->isVertical},
                                        {"first", piece->firstNumber},
                                        {"second", piece->secondNumber}});
    }
    Data::write("pieces", std::move(records));
    Data::write("hasFlip", hasFlip);
    Data::write("flipCountdown", flipCountdown);
}

void MainScene::saveScore() { Data::write("savedScore", score); }

void MainScene::saveNumberList() {
    Data::write("numberList", Dynamic::Array(numberList.begin(), numberList.end()));
    Data::write("currentVPiece", offeredRecord(vPiece));
    Data::write("currentHPiece", offeredRecord(hPiece));
}

void MainScene::nullCurrentSave() {
    Data::write("pieces", nullptr);
    Data::write("savedScore", 0);
    Data::write("currentHPiece", nullptr);
    Data::write("currentVPiece", nullptr);
    Data::write("numberList", nullptr);
    Data::write("hasFlip", false);
    Data::write("flipCountdown", 0);
    Data::save("save");
}

// ---- Starting a game ----

void MainScene::reset(bool hideFirstPieces) {
    isPaused = true;
    // The old board leaves without clearing effects or combo points.
    std::vector<Piece*> pieces;
    getClass(pieces);
    for (Piece* piece : pieces) {
        piece->explodeOnRemoval = false;
        remove(piece->shared_from_this());
    }
    if (hideFirstPieces) {
        makeFirstTwoPiecesInvisible = true;
        hasTweenedArms = false;
    }
    hasTweenedDots = false;
    testHPiece = Piece::create(-3000000, -30000000, false, 1, 1);
    testVPiece = Piece::create(-30000000, -30000000, true, 1, 1);
    add(testHPiece);
    add(testVPiece);

    for (const auto& text : {gameOverImg, gameOverImgShadow, highScoreImg, highScoreImgShadow})
        if (text) text->set_visible(false);
    for (const auto& button : {retryButton, menuButtonGameOver})
        if (button) button->visible = false;
    if (tapToPauseText) tapToPauseText->set_text(scenetexts::TAP_TO_PAUSE);

    static_cast<PlayState&>(*this) = PlayState{};

    if (pauseButton) pauseButton->active = true;
    if (rightArm) rightArm->set_visible(true);
    if (leftArm) leftArm->set_visible(true);
    playFaces("idle");

    Data::load("save");
    comboList.clear();
    numberList.clear();
    if (auto stored = readNumberList()) numberList = std::move(*stored);
    else numberList = makeNumberList();

    // A growth still running from an earlier arrival would put its scale back on the dots every frame.
    if (gridScaleTween) gridScaleTween->active = false;
    for (const auto& dot : gridDotList) dot->set_scale(0);
    // A combo of the last game ends with it: the new game opens on its score and caption, and the cover
    // fades off the score area again as it last did.
    if (scoreFadeTween) {
        scoreFadeTweenFinish();
        scoreFadeTween->start();
    }
    if (gameOverButtonsPosTween) gameOverButtonsPosTween->value = -quarrow::QRW::width;

    previousHighScore = readStoredScore("normalScore");
    loadScore();
    populatePiecesFromSave();
    savedVPiece = readOfferedPiece("currentVPiece");
    savedHPiece = readOfferedPiece("currentHPiece");

    // A camera move that comes with the new game has started already and gives the play's music its level.
    switchMusic(Sounds::titleTheme, Sounds::theme);

    updateEntityColors();
    updateBoard(false);
}

} // namespace tessolin
