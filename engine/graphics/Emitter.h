// A particle emitter: a graphic that launches short-lived sprites of named types, all cut from one source
// image into equal frames. Each particle travels from where it was emitted over its lifetime, drifts
// under an accumulating gravity, fades its alpha and colour and shows a frame chosen by its progress.
// Live particles form a doubly linked list (newest first); finished ones go to a free list that later
// emissions take from, so steady emission allocates nothing. A bitmap source draws in software, an atlas
// region source as hardware tiles.
#pragma once

#include "engine/Graphic.h"
#include "engine/ImageType.h"
#include "engine/graphics/ParticleType.h"
#include "platform/BitmapData.h"
#include "platform/Geom.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarrow {

class AtlasRegion;

class Emitter : public Graphic {
public:
    /// Called for each live particle by renderParticle: its type, raw progress and eased progress.
    using ParticleCallback = std::function<void(ParticleType& type, double t, double td)>;

    /// An active emitter of source cut into frameWidth × frameHeight frames (0: the whole source).
    explicit Emitter(const ImageType& source, int frameWidth = 0, int frameHeight = 0);
    ~Emitter() override;

    /// Number of live particles.
    int particleCount = 0;
    /// Smoothing of the hardware tiles: on unless the stage quality is low.
    bool smooth = true;

    /// Ages the live particles by one step; those at the end of their lifetime are freed.
    void update() override;
    /// Software drawing of every live particle, each centred on its position.
    void render(platform::BitmapData& target, const platform::Point& point,
                const platform::Point& camera) override;
    /// Hardware drawing: one tile per live particle, its corner at the position in screen pixels.
    void renderAtlas(int layer, const platform::Point& point, const platform::Point& camera) override;

    /// Takes a new source (a bitmap for software, a region for hardware drawing) and cuts its frames.
    virtual void setSource(const ImageType& source, int frameWidth = 0, int frameHeight = 0);
    /// Ends every live particle at once.
    virtual void clear();
    /// Moves the particles as a drawing pass would and calls fn for each; draws nothing.
    virtual void renderParticle(const ParticleCallback& fn, const platform::Point& point,
                                const platform::Point& camera);
    /// A new particle type; throws std::invalid_argument "Cannot add multiple particle types of the same
    /// name" when the name is taken.
    virtual std::shared_ptr<ParticleType> newType(const std::string& name, FrameList frames = nullptr);
    /// ParticleType::setMotion of the named type; null (and no change) when there is none.
    virtual std::shared_ptr<ParticleType> setMotion(const std::string& name, double angle, double distance,
                                                    double duration, double angleRange = 0,
                                                    double distanceRange = 0, double durationRange = 0,
                                                    EaseFunction ease = nullptr, bool backwards = false);
    /// ParticleType::setGravity of the named type; null when there is none.
    virtual std::shared_ptr<ParticleType> setGravity(const std::string& name, double gravity = 0,
                                                     double gravityRange = 0);
    /// ParticleType::setAlpha of the named type; null when there is none.
    virtual std::shared_ptr<ParticleType> setAlpha(const std::string& name, double start = 1,
                                                   double finish = 0, EaseFunction ease = nullptr);
    /// ParticleType::setColor of the named type; null when there is none.
    virtual std::shared_ptr<ParticleType> setColor(const std::string& name, int start = 0xFFFFFF,
                                                   int finish = 0, EaseFunction ease = nullptr);
    /// Launches one particle of the named type at (x, y) from the emitter, drawing four random numbers
    /// from the engine's generator. Throws std::invalid_argument "Particle type \"name\" does not exist."
    /// before anything changes. The record belongs to the emitter.
    virtual Particle* emit(const std::string& name, double x = 0, double y = 0);
    /// emit at a point within radius of (x, y), chosen with the platform's unseeded random numbers.
    virtual Particle* emitInCircle(const std::string& name, double x, double y, double radius);
    /// emit at a point of the rectangle, chosen with two more numbers of the engine's generator.
    virtual Particle* emitInRectangle(const std::string& name, double x, double y, double width,
                                      double height);

    /// The newest live particle (the head of the live list), null when none is live.
    Particle* firstParticle() const { return _particle; }
    /// The record the next emission reuses, null when it needs a new one.
    Particle* firstFree() const { return _cache; }
    /// The named type, or null.
    std::shared_ptr<ParticleType> getType(const std::string& name) const;

protected:
    std::unordered_map<std::string, std::shared_ptr<ParticleType>> _types; ///< the particle types by name
    Particle* _particle = nullptr;                                         ///< head of the live list
    Particle* _cache = nullptr;                                            ///< head of the free list
    std::shared_ptr<platform::BitmapData> _source;                         ///< software: the frames' bitmap
    int _width = 0;                                                        ///< source width
    int _height = 0;                                                       ///< source height
    int _frameWidth = 0;                                                   ///< frame width
    int _frameHeight = 0;                                                  ///< frame height
    int _frameCount = 0;                                                   ///< whole frames in the source
    std::vector<std::shared_ptr<AtlasRegion>> _frames;                     ///< hardware: frame regions by id
    platform::Point _p;             ///< the particle position being drawn
    platform::ColorTransform _tint; ///< software: the particle's multipliers

private:
    template <typename Fn>
    void eachParticle(const platform::Point& point, const platform::Point& camera, Fn&& fn);

    std::vector<std::unique_ptr<Particle>> _records; // every record ever made, live or free
};

} // namespace quarrow
