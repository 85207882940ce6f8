#include "game/PieceClear.h"

#include "engine/QRW.h"
#include "engine/Scene.h"
#include "engine/graphics/Draw.h"
#include "engine/graphics/Spritemap.h"
#include "engine/utils/Sfx.h"
#include "game/Game.h"
#include "game/MainScene.h"
#include "game/ParticleManager.h"
#include "game/Sounds.h"
#include "game/Theme.h"

#include <cmath>
#include <vector>

namespace tessolin {

using quarrow::QRW;

PieceClear::PieceClear(double x, double y, bool isVertical, bool shouldUpdateBoard, bool singleCleared)
    : Entity(x, y) {
    int c = Theme::cellSize();
    sprite = std::make_shared<quarrow::Spritemap>(Theme::graphic("piece_clear_strip.png"), c, 2 * c);
    if (isVertical) {
        setHitbox(c, 2 * c, 0, 0);
    } else {
        // The strip is drawn upright; a quarter turn counter-clockwise lays it over x…x+2c, y−c…y, and
        // moving it down one cell puts it on the piece.
        sprite->angle = 90;
        sprite->set_y(c);
        setHitbox(2 * c, c, 0, 0);
    }
    this->shouldUpdateBoard = shouldUpdateBoard;
    this->singleCleared = singleCleared;
    // Drawn for every clear so that a seed gives the same game whatever was cleared.
    int direction = QRW::rand(2);
    std::vector<int> frames;
    if (singleCleared && shouldUpdateBoard) {
        frames = {0};
    } else {
        for (int i = 0; i < 4; ++i)
            for (int f : direction == 0 ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{3, 2, 1, 0})
                frames.push_back(f);
    }
    sprite->add("anim", frames, 19, false);
    sprite->set_color(Theme::highlightColor);
    set_graphic(sprite);
    sprite->play("anim");
    Sounds::sfxClearPiece->stop();
    Sounds::sfxClearPiece->play();
    set_layer(static_cast<int>(std::floor(1 - y)));
}

void PieceClear::added() {
    if (!shouldUpdateBoard) return;
    if (auto* scene = dynamic_cast<MainScene*>(get_scene())) scene->updateBoard(false);
}

void PieceClear::update() {
    if (!sprite->complete) return;
    Sounds::sfxClearPiece->stop();
    bool lone = shouldUpdateBoard && singleCleared;
    if (Game::sparkle) Game::sparkle->makeSparkles(x, y, width, height, lone ? 45 : 70);
    // The game's end scored the chain silently: its sound would come after the game-over sound.
    if (lone && scoresChain) Sounds::sfxClearPieceFinishSmall->play();
    quarrow::Scene* scene = get_scene();
    scene->remove(shared_from_this());
    if (shouldUpdateBoard && scoresChain)
        if (auto* game = dynamic_cast<MainScene*>(scene)) game->updateScore(!singleCleared, true);
}

void PieceClear::render() {
    // Colours are set at every draw so that a palette change reaches an effect already running.
    int drawX = static_cast<int>(std::floor(x));
    int drawY = static_cast<int>(std::floor(y));
    sprite->set_color(Theme::highlightColorShadow);
    quarrow::Draw::graphic(sprite, drawX, drawY + 4);
    sprite->set_color(Theme::highlightColor);
    quarrow::Draw::graphic(sprite, drawX, drawY);
    Entity::render();
}

} // namespace tessolin
