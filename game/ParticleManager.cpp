/*
 * Makes an entity that owns one particle emitter, chosen by the type name given to the
 * constructor: "sparkle" or "explosion". The constructor builds only that emitter and makes it the
 * entity's graphic on the particle layer. makeSparkles and explode emit bursts tinted with the
 * palette's highlight colour as it stands at the moment of the call. clear and particleCount act
 * on whichever emitter exists; any other type name builds neither, so every call does nothing and
 * the count is zero.
 */
#include "game/ParticleManager.h"

#include "engine/QRW.h"
#include "engine/graphics/Emitter.h"
#include "engine/utils/Ease.h"
#include "game/Layers.h"
#include "game/Theme.h"

#include <vector>

namespace tessolin {

using quarrow::Ease;
using quarrow::QRW;

ParticleManager::ParticleManager(const std::string& pType) : Entity(0, 0), pType(pType) {
    // The sparkle frame size is picked by the theme's scale from three sizes; makeSparkles uses it
    // to centre each particle.
    sparkleWidth = Theme::byScale(17, 20, 34);
    sparkleHeight = Theme::byScale(16, 19, 32);
    if (pType == "sparkle") {
        sparkle = std::make_shared<quarrow::Emitter>(Theme::graphic("sparkle.png"), sparkleWidth, sparkleHeight);
        sparkle->newType("sparkle", std::make_shared<std::vector<int>>(std::vector<int>{0}));
        set_graphic(sparkle);
    } else if (pType == "explosion") {
        explosion = std::make_shared<quarrow::Emitter>(Theme::graphic("piece_particle.png"), 30, 30);
        explosion->newType("explosion", std::make_shared<std::vector<int>>(
                                            std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}));
        set_graphic(explosion);
    }
    set_layer(layers::PARTICLES);
}

void ParticleManager::makeSparkles(double x, double y, double width, double height, int count) {
    if (!sparkle) return;
    for (int i = 0; i < count; ++i) {
        // Motion is set again before every emission so that each sparkle leaves on its own random
        // whole-degree angle.
        int angle = QRW::rand(360);
        sparkle->setMotion("sparkle", angle, 200, 1, 60, 70, 0, Ease::circOut, false);
        sparkle->setColor("sparkle", Theme::highlightColor, Theme::highlightColor, nullptr);
        sparkle->setAlpha("sparkle", 1, 0, Ease::quadOut);
        // The emitter places a particle's top-left corner at its position; half a frame back centres it.
        sparkle->emitInRectangle("sparkle", x - sparkleWidth * 0.5, y - sparkleHeight * 0.5, width, height);
    }
}

void ParticleManager::explode(double x, double y) {
    if (!explosion) return;
    // Twenty pieces per call, each on its own random angle; get_random() times 360 gives
    // fractional degrees.
    for (int i = 0; i < 20; ++i) {
        explosion->setColor("explosion", Theme::highlightColor, Theme::highlightColor, nullptr);
        double angle = QRW::get_random() * 360;
        explosion->setMotion("explosion", angle, 300, 1.3, 0, 0, 0, Ease::sineIn, false);
        explosion->setAlpha("explosion", 1, 0, Ease::quadOut);
        explosion->emit("explosion", x, y);
    }
}

void ParticleManager::clear() {
    if (pType == "sparkle" && sparkle) sparkle->clear();
    else if (pType == "explosion" && explosion) explosion->clear();
}

int ParticleManager::particleCount() const {
    // Only one emitter can exist, so checking sparkle first cannot hide an explosion count.
    if (sparkle) return sparkle->particleCount;
    if (explosion) return explosion->particleCount;
    return 0;
}

} // namespace tessolin
