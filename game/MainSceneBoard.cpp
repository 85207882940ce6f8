// The board side of the game scene: the deal list and dealing, the evaluation of the board after every
// change, the combo queue and scoring, and the fit tests behind the game-over check.
#include "game/MainScene.h"

#include "engine/QRW.h"
#include "engine/Random.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/Text.h"
#include "engine/tweens/VarTween.h"
#include "engine/utils/Data.h"
#include "engine/utils/Ease.h"
#include "engine/utils/MathUtil.h"
#include "engine/utils/Sfx.h"
#include "game/Chunk.h"
#include "game/Piece.h"
#include "game/PieceClear.h"
#include "game/SceneTexts.h"
#include "game/Sounds.h"
#include "game/StoredValues.h"
#include "game/Theme.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tessolin {

using quarrow::Data;
using quarrow::Dynamic;
using quarrow::QRW;

namespace {
// A dealt number as stored.
std::optional<int> storedNumber(const Dynamic& value) { return stored::wholeNumber(value, 1, 9); }

constexpr int PIECE_SOUND_COUNT = 14;
constexpr std::size_t FULL_DECK_SIZE = 32;

// Whether a piece lies on the board at the probe's position. Only placed pieces take up cells: one that
// is dragged or sliding back lands elsewhere or nowhere, and one that lands is evaluated afresh then.
bool placedPieceAt(quarrow::Entity& probe, double x, double y) {
    std::vector<quarrow::Entity*> found;
    probe.collideInto("piece", x, y, found);
    for (quarrow::Entity* entity : found) {
        auto* piece = dynamic_cast<Piece*>(entity);
        if (piece && piece->hasBeenPlayed) return true;
    }
    return false;
}

// The cell whose edge lies nearest position, half a cell rounding on, kept within 0 to last. A whole
// index times the cell size lands on the edge exactly, where adding the rest of a cell to the position
// can land a hair short of it.
int nearestCell(double position, double origin, int cell, int last) {
    return std::clamp(quarrow::toInt(std::round((position - origin) / cell)), 0, last);
}
} // namespace

// ---- Deal list and dealing ----

std::vector<int> MainScene::makeNumberList() {
    std::vector<int> list;
    list.reserve(32);
    for (int round = 0; round < 4; ++round)
        for (int n = 2; n <= 8; ++n) list.push_back(n);
    for (int n : {1, 9, 1, 9}) list.push_back(n);
    quarrow::random::shuffle(list);
    return list;
}

std::optional<std::vector<int>> MainScene::readNumberList() {
    Dynamic stored = Data::read("numberList");
    const Dynamic::Array* array = stored.asArray();
    // The game only ever stores what is left of a fresh list of 32 after whole pieces were dealt.
    auto unusable = [&stored] {
        if (!stored.isNull()) stored::reportIgnored("numberList");
        return std::nullopt;
    };
    if (!array || array->size() > FULL_DECK_SIZE || array->size() % 2 != 0) return unusable();
    std::vector<int> list;
    list.reserve(array->size());
    for (const Dynamic& value : *array) {
        std::optional<int> number = storedNumber(value);
        if (!number) return unusable();
        list.push_back(*number);
    }
    return list;
}

std::optional<OfferedPiece> MainScene::readOfferedPiece(const std::string& key) {
    Dynamic stored = Data::read(key);
    std::optional<int> first = storedNumber(stored["first"]);
    std::optional<int> second = storedNumber(stored["second"]);
    if (stored.isObject() && first && second) return OfferedPiece{*first, *second};
    if (!stored.isNull()) stored::reportIgnored(key);
    return std::nullopt;
}

int MainScene::takeNumber() {
    int number = numberList.back();
    numberList.pop_back();
    return number;
}

std::shared_ptr<Piece> MainScene::deal(std::shared_ptr<Piece>& piece, std::optional<OfferedPiece>& saved,
                                       bool vertical, double x, double y) {
    if (saved) {
        piece = Piece::create(x, y, vertical, saved->first, saved->second);
        saved.reset();
    } else {
        // A piece always takes a whole pair; a short list (only a damaged store gives one) starts afresh.
        if (numberList.size() < 2) numberList = makeNumberList();
        int first = takeNumber();
        int second = takeNumber();
        piece = Piece::create(x, y, vertical, first, second);
    }
    add(piece);
    return piece;
}

void MainScene::updatePieces() {
    double w = QRW::width;
    double h = Theme::screenHeight;
    double pieceWidth = testVPiece ? testVPiece->width : cellWidth - 4;
    double vx = gridEntity->get_right() - std::floor(0.1 * w) - pieceWidth;
    double vy = std::floor(0.74 * h);
    double hx = gridEntity->get_left() + std::floor(0.1 * w);
    double hy = std::floor(0.74 * h) + std::floor(0.04 * h);

    if (!vPiece || vPiece->hasBeenPlayed) {
        bool hadPiece = vPiece != nullptr;
        deal(vPiece, savedVPiece, true, vx, vy);
        updateBoard(hadPiece);
        rightArmHasPlayedGrabSound = true;
    }
    if (!hPiece || hPiece->hasBeenPlayed) {
        bool hadPiece = hPiece != nullptr;
        deal(hPiece, savedHPiece, false, hx, hy);
        updateBoard(hadPiece);
        leftArmHasPlayedGrabSound = true;
    }
    if (makeFirstTwoPiecesInvisible) {
        vPiece->visible = false;
        hPiece->visible = false;
        if (rightArm) rightArm->set_visible(false);
        if (leftArm) leftArm->set_visible(false);
        makeFirstTwoPiecesInvisible = false;
    }
    if (vPiece->isSelected && hPiece->isSelected) hPiece->isSelected = false;
    updateHands();
}

// ---- Evaluation ----

void MainScene::updateBoard(bool playSound) {
    int chunks = updateChunks();
    int pieces = checkForClearablePieces();
    if (playSound) {
        int index = QRW::rand(PIECE_SOUND_COUNT);
        if (index < static_cast<int>(Sounds::pieceSounds.size())) Sounds::pieceSounds[index]->play(1.5);
        Sounds::sfxSetPiece->play();
        faceReaction(pieces, chunks);
    }
    pieceMatchCount = pieces;
    chunkMatchCount = chunks;
    // An ended game is not ended again: that would replay its sound and rewrite its records.
    if (!gameIsOver && pieces == 0 && !canPlayVerticalPiece() && !canPlayHorizontalPiece()) gameOver();
}

int MainScene::updateChunks() {
    std::vector<Chunk*> chunks;
    getClass(chunks);
    int matched = 0;
    for (Chunk* chunk : chunks)
        if (chunk->played && chunk->checkNeighbors()) ++matched;
    return matched;
}

int MainScene::checkForClearablePieces() {
    std::vector<Piece*> pieces;
    getClass(pieces);
    int matched = 0;
    for (Piece* piece : pieces) {
        piece->pieceMatched = piece->isMatched();
        if (piece->pieceMatched) ++matched;
    }
    return matched;
}

int MainScene::nearestColumn(double x, bool vertical) const {
    return nearestCell(x, gridOriginX, cellWidth, lastColumn(vertical));
}

int MainScene::nearestRow(double y, bool vertical) const {
    return nearestCell(y, gridOriginY, cellHeight, lastRow(vertical));
}

bool MainScene::canPlayHorizontalPiece() {
    if (!hPiece) return true;
    if (hPiece->hasBeenPlayed) return false;
    for (int column = 0; column <= lastColumn(false); ++column)
        for (int row = 0; row <= lastRow(false); ++row)
            if (!testHPiece || !placedPieceAt(*testHPiece, columnX(column), rowY(row))) return true;
    return false;
}

bool MainScene::canPlayVerticalPiece() {
    if (!vPiece) return true;
    if (vPiece->hasBeenPlayed) return false;
    for (int column = 0; column <= lastColumn(true); ++column)
        for (int row = 0; row <= lastRow(true); ++row)
            if (!testVPiece || !placedPieceAt(*testVPiece, columnX(column), rowY(row))) return true;
    return false;
}

void MainScene::faceReaction(int pieces, int chunks) {
    if (pieces > pieceMatchCount) {
        playFaces(QRW::rand(2) == 0 ? "happy" : "tongue");
    } else if (chunks == chunkMatchCount) {
        playFaces("sleepy");
    } else {
        // Idle and blink take turns.
        int choice = QRW::rand(2);
        while (choice == lastRandomFace) choice = QRW::rand(2);
        lastRandomFace = choice;
        playFaces(choice == 0 ? "idle" : "blink");
    }
}

void MainScene::playFaces(const std::string& animation) {
    if (face) face->play(animation);
    if (face2) face2->play(animation);
}

// ---- Scoring ----

void MainScene::updateScore(bool shake, bool sound) {
    int n = 0;
    if (!comboList.empty()) {
        n = comboList.front();
        comboList.erase(comboList.begin());
    }
    if (n > 1) {
        scoreText->set_alpha(0);
        comboText->set_alpha(1);
        comboText->set_text(scenetexts::comboLines(n, n * n));
        comboText->set_x(QRW::width * 0.5 - comboText->textWidth * 0.5);
        scoreFade->set_alpha(0);
        scoreFadeTween->tween(scoreFade, "alpha", 1, 2.5, quarrow::Ease::circIn);
        Sounds::sfxClearPiece->stop();
        if (sound) Sounds::sfxClearPieceFinish->play();
    }
    score += n * n;
    if (shake) {
        std::vector<Piece*> pieces;
        getClass(pieces);
        for (Piece* piece : pieces) piece->shake();
    }
    if (sound) playFaces(shake ? "shock" : "eyebrow");
}

void MainScene::disownClearingEffects() {
    std::vector<PieceClear*> effects;
    getClass(effects);
    for (PieceClear* effect : effects)
        effect->scoresChain = false;
}

void MainScene::scoreFadeTweenFinish() {
    if (scoreText->get_alpha() != 0) return;
    scoreText->set_alpha(1);
    comboText->set_alpha(0);
    scoreFadeTween->tween(scoreFade, "alpha", 0, 0.2, quarrow::Ease::circIn);
}

void MainScene::piecesPlayShineAnimation() {
    _shining.clear();
    getClass(_shining);
    for (Piece* piece : _shining)
        if (piece->pieceMatched && piece->shineAnimation) piece->shineAnimation->play("anim");
    _shining.clear();
}

} // namespace tessolin
