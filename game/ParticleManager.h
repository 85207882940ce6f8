// The game's particle effects: an entity that owns one emitter, of sparkles or of explosions, and emits
// a burst of its particles where the game asks (the sparkles of a cleared piece, say). The emitter moves
// and fades the particles on its own; the manager only starts them and can clear them all.
#pragma once

#include "engine/Entity.h"

#include <memory>
#include <string>

namespace quarrow {
class Emitter;
}

namespace tessolin {

/// A particle effect entity at the scene's origin: an emitter of one particle type, "sparkle" or
/// "explosion", chosen when it is made. The game shares one sparkle manager (Game::sparkle).
class ParticleManager : public quarrow::Entity {
public:
    /// A manager of pType's particles; any other name gives a manager without emitter or graphic.
    explicit ParticleManager(const std::string& pType);

    /// The emitter of a "sparkle" manager.
    std::shared_ptr<quarrow::Emitter> sparkle;
    /// The emitter of an "explosion" manager.
    std::shared_ptr<quarrow::Emitter> explosion;
    /// Sparkle frame width: 17, 20 or 34.
    int sparkleWidth = 17;
    /// Sparkle frame height: 16, 19 or 32.
    int sparkleHeight = 16;
    /// "sparkle" or "explosion".
    std::string pType;

    /// Emits count sparkles at random points of the rectangle, each flying off in a random direction.
    virtual void makeSparkles(double x, double y, double width, double height, int count);
    /// Emits 20 explosion particles at (x, y).
    virtual void explode(double x, double y);
    /// Removes every live particle at once.
    virtual void clear();
    /// Number of live particles of the manager's emitter.
    int particleCount() const;
};

} // namespace tessolin
