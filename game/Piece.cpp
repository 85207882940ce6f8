#include "game/Piece.h"

#include "engine/QRW.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/graphics/Graphiclist.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/Text.h"
#include "engine/tweens/MultiVarTween.h"
#include "engine/tweens/NumTween.h"
#include "engine/utils/Ease.h"
#include "engine/utils/Input.h"
#include "engine/utils/MathUtil.h"
#include "engine/utils/Sfx.h"
#include "game/Chunk.h"
#include "game/MainScene.h"
#include "game/PieceClear.h"
#include "game/SceneTexts.h"
#include "game/Sounds.h"
#include "game/Theme.h"
#include "platform/Lib.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace tessolin {

using quarrow::Ease;
using quarrow::Input;
using quarrow::QRW;

namespace {
// How far a piece is dealt off to the side before it slides in.
constexpr double SLIDE_IN_DISTANCE = 200;
// The grab zone widens the piece by this much on each side…
constexpr int GRAB_MARGIN_X = 65;
// …and reaches this much below it, so the hand holding it counts too.
constexpr int GRAB_MARGIN_BELOW = 250;
// A piece's box is inset this much inside its cells, so boxes of adjacent pieces never overlap.
constexpr int INSET = 2;
// Probes this far out overlap an edge-adjacent piece by one pixel and never a diagonal one.
constexpr int NEIGHBOUR_PROBE = 5;
} // namespace

std::shared_ptr<Piece> Piece::create(double x, double y, bool isVertical, int firstNumber, int secondNumber) {
    auto piece = std::make_shared<Piece>(Passkey{}, x, y, isVertical, firstNumber, secondNumber);
    // The slide needs the piece as a shared object, so it starts once the piece is one.
    piece->posTween->tween(piece, {{"x", piece->startX}, {"y", piece->startY}}, 0.5, Ease::circOut);
    return piece;
}

Piece::Piece(Passkey, double x, double y, bool isVertical, int firstNumber, int secondNumber)
    : Entity(x, y), isVertical(isVertical), firstNumber(firstNumber), secondNumber(secondNumber), startX(x),
      startY(y), chunkWidth(Theme::cellSize()), chunkHeight(Theme::cellSize()) {
    set_type("piece");
    int c = chunkWidth;
    if (isVertical) setHitbox(c - 2 * INSET, 2 * c - 2 * INSET, -INSET, -INSET);
    else setHitbox(2 * c - 2 * INSET, c - 2 * INSET, -INSET, -INSET);
    this->x = isVertical ? startX + SLIDE_IN_DISTANCE : startX - SLIDE_IN_DISTANCE;
    posTween = std::make_shared<quarrow::MultiVarTween>([this](platform::Event& e) { posTweenFinished(e); });
    addTween(posTween);
    magnitudeTween = std::make_shared<quarrow::NumTween>();
    addTween(magnitudeTween);
}

Piece::~Piece() = default;

MainScene* Piece::mainScene() const { return dynamic_cast<MainScene*>(get_scene()); }

bool Piece::isMatched() const {
    return hasBeenPlayed && firstChunk && secondChunk && firstChunk->matched && secondChunk->matched;
}

void Piece::updateChunkPositions() {
    if (!firstChunk || !secondChunk) return;
    firstChunk->x = x;
    firstChunk->y = y;
    secondChunk->x = isVertical ? x : x + chunkWidth;
    secondChunk->y = isVertical ? y + chunkHeight : y;
}

void Piece::added() {
    quarrow::Scene* scene = get_scene();
    firstChunk = std::make_shared<Chunk>(0, 0, firstNumber, this);
    secondChunk = std::make_shared<Chunk>(0, 0, secondNumber, this);
    scene->add(firstChunk);
    scene->add(secondChunk);
    set_graphic(setupGraphic());
    // A restored piece ends its slide at its next tween update, standing where it was saved.
    if (hasBeenPlayed) posTween->set_percent(1);
}

void Piece::update() {
    MainScene* scene = mainScene();
    if (hasBeenPlayed) set_layer(-static_cast<int>(std::floor(y)));
    else set_layer(isSelected ? selectedLayer : dragLayer);
    bool over = scene && scene->gameIsOver;
    bool blocked = over || (scene && scene->isPaused);
    if (over && !hasBeenPlayed) visible = false;
    updateChunkPositions();
    if (!blocked) {
        if (!hasBeenPlayed) {
            handleDragging();
        } else if (pieceMatched && Input::mousePressed &&
                   collidePoint(x, y, Input::get_mouseX(), Input::get_mouseY())) {
            Sounds::sfxSetPiece->play();
            wasClickedForRemoval = true;
            get_scene()->remove(shared_from_this());
        }
    }
    if (over && posTween->active) {
        explodeOnRemoval = false;
        get_scene()->remove(shared_from_this());
    }
    updateShake();
    handleTinting();
}

void Piece::handleDragging() {
    // Once a drop is accepted the placement has been counted; a second grab would count it again.
    if (isCommitted) return;
    int mouseX = Input::get_mouseX();
    int mouseY = Input::get_mouseY();
    bool inGrabZone = x - GRAB_MARGIN_X < mouseX && mouseX < x + width + GRAB_MARGIN_X && y < mouseY &&
                      mouseY < y + height + GRAB_MARGIN_BELOW;
    if (Input::mousePressed && inGrabZone) {
        isSelected = true;
        mouseOffsetX = mouseX - x;
        mouseOffsetY = mouseY - y;
        set_layer(dragLayer);
        if (!posTween->active) {
            if (MainScene* scene = mainScene()) scene->isHoldingPiece = true;
        } else {
            // A piece grabbed while sliding in goes with the pointer: a slide that went on would pull it
            // back and judge the drop where the slide had got to. The tween stays the piece's own (a
            // cancel would take it off the piece), ready for the snap or the return.
            posTween->active = false;
        }
    }
    if (Input::mouseReleased && isSelected) {
        isSelected = false;
        snapToGrid();
    }
    if (isSelected) {
        x = mouseX - mouseOffsetX;
        y = mouseY - mouseOffsetY;
    }
}

void Piece::snapToGrid() {
    MainScene* scene = mainScene();
    if (!scene) return;
    // A whole cell the whole piece lies on, whatever fraction of a pixel the drop was at.
    double snappedX = scene->columnX(scene->nearestColumn(x, isVertical));
    double snappedY = scene->rowY(scene->nearestRow(y, isVertical));
    bool placed = collide("grid", x, y) != nullptr && collide("piece", snappedX, snappedY) == nullptr;
    if (placed) {
        // The centre may lie on the board's border; the overlap test above is strict.
        double centerX = get_left() + width * 0.5;
        double centerY = get_top() + height * 0.5;
        const quarrow::Entity& grid = *scene->gridEntity;
        placed = grid.get_left() <= centerX && centerX <= grid.get_right() && grid.get_top() <= centerY &&
                 centerY <= grid.get_bottom();
    }
    if (!placed) {
        returnToStart();
        return;
    }
    scene->flipCountdown -= 1;
    isCommitted = true;
    landingX = snappedX;
    landingY = snappedY;
    posTween->tween(shared_from_this(), {{"x", snappedX}, {"y", snappedY}}, 0.1, Ease::circOut);
    scene->isHoldingPiece = false;
}

void Piece::returnToStart() {
    isSelected = false;
    Sounds::sfxReturnPiece->play();
    posTween->tween(shared_from_this(), {{"x", startX}, {"y", startY}}, 0.1, Ease::circOut);
    if (MainScene* scene = mainScene()) scene->isHoldingPiece = false;
}

void Piece::posTweenFinished(platform::Event&) {
    if (!collide("grid", x, y)) return;
    hasBeenPlayed = true;
    if (firstChunk) firstChunk->played = true;
    if (secondChunk) secondChunk->played = true;
}

void Piece::removed() {
    quarrow::Scene* scene = get_scene();
    if (!scene) return;
    std::vector<quarrow::Entity*> neighbours;
    collideInto("piece", x + NEIGHBOUR_PROBE, y, neighbours);
    collideInto("piece", x - NEIGHBOUR_PROBE, y, neighbours);
    collideInto("piece", x, y - NEIGHBOUR_PROBE, neighbours);
    collideInto("piece", x, y + NEIGHBOUR_PROBE, neighbours);
    // Each matched neighbour leaves in this same removal pass and probes its own neighbours in turn, so
    // the whole edge-connected group of matched pieces goes.
    bool singleCleared = true;
    for (quarrow::Entity* entity : neighbours) {
        auto* piece = dynamic_cast<Piece*>(entity);
        if (piece && piece->pieceMatched) {
            scene->remove(piece->shared_from_this());
            singleCleared = false;
        }
    }
    if (firstChunk) scene->remove(firstChunk);
    if (secondChunk) scene->remove(secondChunk);
    if (explodeOnRemoval) {
        if (MainScene* game = mainScene()) game->currentCombo += 1;
        scene->add(std::make_shared<PieceClear>(x, y, isVertical, wasClickedForRemoval, singleCleared));
    }
}

void Piece::flip() {
    std::swap(firstChunk->value, secondChunk->value);
    firstNumber = firstChunk->value;
    secondNumber = secondChunk->value;
    shakeTime = 0;
    // The new graphics start unshaken; the old offsets must not be taken off them.
    prevShakeX = 0;
    prevShakeY = 0;
    set_graphic(setupGraphic());
    bg->play("flip");
    if (sixPlusExtraBg) sixPlusExtraBg->play("flip");
    bg_shadow->play("flip");
    shineAnimation->set_visible(false);
    secondChunkValueImg->set_visible(false);
    firstChunkValueImg->set_visible(false);
}

std::shared_ptr<quarrow::Graphiclist> Piece::setupGraphic() {
    int c = chunkWidth;
    int frameWidth = isVertical ? c : 2 * c;
    int frameHeight = isVertical ? 2 * c : c;
    std::string background = Theme::graphic(isVertical ? "piece_vertical.png" : "piece_horizontal.png");
    std::string shine = Theme::graphic(isVertical ? "vertical_shine_strip.png" : "horizontal_shine_strip.png");
    const std::vector<int> flipFrames = {0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0};
    auto makeBackground = [&](std::function<void()> callback) {
        auto strip = std::make_shared<quarrow::Spritemap>(background, frameWidth, frameHeight, std::move(callback));
        strip->add("flip", flipFrames, 45, false);
        return strip;
    };

    bg_shadow = makeBackground(nullptr);
    bg_shadow->set_y(std::floor(Theme::screenHeight * 0.01));
    bg = makeBackground([this] { flipEnd(); });
    sixPlusExtraBg = !isVertical && Theme::screenScale == 2.0 ? makeBackground(nullptr) : nullptr;

    shineAnimation =
        std::make_shared<quarrow::Spritemap>(shine, frameWidth, frameHeight, [this] { shineAnimationEnd(); });
    shineAnimation->add("anim", {13, 0, 1, 5, 6, 7, 8, 9, 10, 11, 12, 2, 3, 4}, 19, false);
    shineAnimation->set_frame(13);

    auto makeNumber = [&](int value, double centerX, double centerY) {
        auto text = scenetexts::digit(value);
        text->set_x(centerX);
        text->set_y(centerY);
        return text;
    };
    double half = c * 0.5;
    firstChunkValueImg = makeNumber(firstChunk ? firstChunk->value : firstNumber, half, half);
    secondChunkValueImg = makeNumber(secondChunk ? secondChunk->value : secondNumber, isVertical ? half : half + c,
                                     isVertical ? half + c : half);

    graphicList = std::make_shared<quarrow::Graphiclist>();
    graphicList->add(bg_shadow);
    graphicList->add(bg);
    if (sixPlusExtraBg) graphicList->add(sixPlusExtraBg);
    graphicList->add(shineAnimation);
    graphicList->add(firstChunkValueImg);
    graphicList->add(secondChunkValueImg);
    return graphicList;
}

void Piece::handleTinting() {
    if (!bg) return;
    bool matched = pieceMatched;
    bg->set_color(matched ? Theme::highlightColor : Theme::numberColor);
    if (sixPlusExtraBg) sixPlusExtraBg->set_color(matched ? Theme::highlightColor : Theme::numberColor);
    bg_shadow->set_color(matched ? Theme::highlightColorShadow : Theme::numberColorShadow);
    int numberColor = matched || Theme::dark ? Theme::bgColor : Theme::numberColorShadow;
    firstChunkValueImg->set_color(numberColor);
    secondChunkValueImg->set_color(numberColor);
    shineAnimation->set_color(Theme::accentColor);
    if (matched || !firstChunk || !secondChunk) return;
    // A half-matched piece shows which of its numbers already has a partner; the first cell comes first.
    if (firstChunk->matched) firstChunkValueImg->set_color(Theme::highlightColor);
    else if (secondChunk->matched) secondChunkValueImg->set_color(Theme::highlightColor);
}

void Piece::shineAnimationEnd() {
    shineAnimation->stop();
    shineAnimation->set_frame(13);
}

void Piece::flipEnd() {
    shineAnimation->set_visible(true);
    secondChunkValueImg->set_visible(true);
    firstChunkValueImg->set_visible(true);
}

void Piece::shake() {
    shakeTime = quarrow::random::choose(3.0, 3.2, 3.5);
    shakeMagnitude = 5;
    magnitudeTween->tween(5, 0, shakeTime);
}

void Piece::updateShake() {
    std::shared_ptr<quarrow::Graphic> drawing = get_graphic();
    if (!drawing) return;
    if (shakeTime > 0) {
        shakeMagnitude = static_cast<int>(std::ceil(magnitudeTween->value));
        // The jitter is cosmetic, so it comes from the platform's unseeded numbers and leaves the seeded
        // game sequence alone.
        auto jitter = [this] {
            return shakeMagnitude > 0 ? quarrow::toInt(platform::random() * shakeMagnitude) : 0;
        };
        int dx = jitter();
        int dy = jitter();
        if (hasBeenPlayed) {
            drawing->set_x(drawing->get_x() + dx - prevShakeX);
            drawing->set_y(drawing->get_y() + dy - prevShakeY);
            prevShakeX = dx;
            prevShakeY = dy;
        }
        shakeTime -= QRW::elapsed;
        if (shakeTime < 0) shakeTime = 0;
    } else if (prevShakeX != 0 || prevShakeY != 0) {
        drawing->set_x(drawing->get_x() - prevShakeX);
        drawing->set_y(drawing->get_y() - prevShakeY);
        prevShakeX = 0;
        prevShakeY = 0;
    } else {
        drawing->set_x(0);
        drawing->set_y(0);
    }
}

} // namespace tessolin
