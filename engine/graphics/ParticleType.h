// A kind of particle and the record of one particle. A type holds what every particle of its kind
// shares: frames over the lifetime, motion with random extras, gravity, and alpha and colour from a
// start to a finish value with their own eases. A particle record holds what is drawn at emission (its
// lifetime, displacement and gravity) and its links in the emitter's live or free list.
#pragma once

#include "engine/graphics/Spritemap.h"
#include "engine/utils/Ease.h"
#include "platform/BitmapData.h"
#include "platform/Geom.h"

#include <memory>
#include <string>
#include <vector>

namespace quarrow {

class ParticleType {
public:
    /// A type named name showing frames (none or an empty list: frame 0) of frameWidth × frameHeight.
    ParticleType(std::string name, FrameList frames, int frameWidth, int frameHeight);
    virtual ~ParticleType() = default;
    ParticleType(const ParticleType&) = delete;
    ParticleType& operator=(const ParticleType&) = delete;

    /// Direction in degrees (90 is up the screen), travel in pixels and lifetime in seconds, each with a
    /// random extra; ease bends the progress; backwards travels from the end point to the start.
    virtual ParticleType& setMotion(double angle, double distance, double duration, double angleRange = 0,
                                    double distanceRange = 0, double durationRange = 0,
                                    EaseFunction ease = nullptr, bool backwards = false);
    /// Travel along the screen vector (x, y) over duration seconds.
    virtual ParticleType& setMotionVector(double x, double y, double duration, double durationRange = 0,
                                          EaseFunction ease = nullptr);
    /// Downward drift strength and its random extra.
    virtual ParticleType& setGravity(double gravity = 0, double gravityRange = 0);
    /// Alpha from start to finish (both kept within 0…1) over the lifetime.
    virtual ParticleType& setAlpha(double start = 1, double finish = 0, EaseFunction ease = nullptr);
    /// Colour from start to finish (0xRRGGBB) over the lifetime.
    virtual ParticleType& setColor(int start = 0xFFFFFF, int finish = 0, EaseFunction ease = nullptr);
    /// Makes the frame-sized tint buffer of software drawing, once.
    virtual void createBuffer();

    // The fields are the emitter's to read and rewrite as it draws.
    std::string _name;                 ///< the type's name
    platform::Rectangle _frame;        ///< frame size; x, y: the frame being drawn
    FrameList _frames;                 ///< frame ids over the lifetime (the list given, shared)
    double _angle = 0;                 ///< direction in radians, sign flipped (degrees × π / −180)
    double _angleRange = 0;            ///< random extra of the direction
    double _distance = 0;              ///< travel in pixels
    double _distanceRange = 0;         ///< random extra of the travel
    double _duration = 0;              ///< lifetime in seconds
    double _durationRange = 0;         ///< random extra of the lifetime
    EaseFunction _ease = nullptr;      ///< eases the progress of motion, gravity and frames
    bool _backwards = false;           ///< travels from the end point back to the start
    double _gravity = 0;               ///< drift strength
    double _gravityRange = 0;          ///< random extra of the drift
    double _alpha = 1;                 ///< start alpha
    double _alphaRange = 0;            ///< finish − start alpha
    EaseFunction _alphaEase = nullptr; ///< eases the progress of alpha
    double _red = 1;                   ///< start red multiplier
    double _redRange = 0;              ///< finish − start red
    double _green = 1;                 ///< start green multiplier
    double _greenRange = 0;            ///< finish − start green
    double _blue = 1;                  ///< start blue multiplier
    double _blueRange = 0;             ///< finish − start blue
    EaseFunction _colorEase = nullptr; ///< eases the progress of colour
    std::shared_ptr<platform::BitmapData> _buffer; ///< software: where a particle is tinted
    platform::Rectangle _bufferRect;               ///< the buffer's bounds
};

/// One particle: drawn values and list links. Records belong to their emitter and are reused.
struct Particle {
    ParticleType* _type = nullptr; ///< the particle's type (owned by the emitter)
    double _time = 0;              ///< seconds lived
    double _duration = 0;          ///< lifetime drawn at emission
    double _x = 0;                 ///< emission point from the emitter's origin
    double _y = 0;                 ///< emission point from the emitter's origin
    double _moveX = 0;             ///< displacement at full progress
    double _moveY = 0;             ///< displacement at full progress; gravity adds to it
    double _gravity = 0;           ///< drawn at emission
    Particle* _prev = nullptr;     ///< previous in the live list (null at its head and in the free list)
    Particle* _next = nullptr;     ///< next in the live or free list
};

} // namespace quarrow
