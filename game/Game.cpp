/*
 * Sets up the game's shared statics before the first scene is asked for, and resetGame clears them
 * again for the next run.
 */
#include "game/Game.h"

#include "engine/QRW.h"
#include "game/Leaderboard.h"
#include "game/ParticleManager.h"
#include "game/Sounds.h"
#include "game/SplashScene.h"
#include "game/StoredValues.h"
#include "game/Theme.h"

namespace tessolin {

void Game::start(int logicalHeight) {
    Theme::chooseScreenScale(logicalHeight);
    Theme::palette = 0;
    Theme::updatePalette();
    Sounds::load();
    sparkle = std::make_shared<ParticleManager>("sparkle");
    // The splash scene is made only after the scale, palette, sounds and sparkle are set.
    quarrow::QRW::set_scene(std::make_shared<SplashScene>());
}

void resetGame() {
    Theme::reset();
    Sounds::reset();
    Game::sparkle.reset();
    Leaderboard::use(nullptr);
}

} // namespace tessolin
