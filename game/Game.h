// The game's own start and reset. The game keeps its settings in homes of its own (Theme for the look,
// Sounds for the sounds, Leaderboard for the service it reports to, the shared sparkle effect here); the
// application's engine subclass calls start once the engine is on the stage, and tests call resetGame
// between runs.
#pragma once

#include <memory>

namespace tessolin {

class ParticleManager;

class Game {
public:
    Game() = delete;

    /// The one sparkle effect every scene shares.
    static inline std::shared_ptr<ParticleManager> sparkle;

    /// Chooses the screen scale for logicalHeight, applies palette 0, loads the sounds, makes the sparkle
    /// effect and asks for the splash scene.
    static void start(int logicalHeight);
};

/// Every static of the game back to its value before start: palette, scale, sounds and mute flags, the
/// sparkle effect, the registered leaderboard and the store's record of reported keys.
void resetGame();

} // namespace tessolin
