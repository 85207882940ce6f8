/*
 * Runs the particle life cycle. setSource measures the source and cuts its frames, newType and the
 * set calls configure named types, and emit takes a record from the free list (or makes one owned
 * by _records) and links it at the head of the live list. update ages the particles and unlinks
 * finished ones back onto the free list. All three drawing calls share eachParticle, which works
 * out each position from eased progress and adds gravity to the vertical motion while the emitter
 * is active. render copies frames from the bitmap source, tinting through a per-type buffer when
 * there is one, and renderAtlas draws the cut atlas regions.
 */
#include "engine/graphics/Emitter.h"

#include "engine/QRW.h"
#include "engine/Random.h"
#include "engine/Screen.h"
#include "engine/graphics/atlas/AtlasRegion.h"
#include "engine/utils/MathUtil.h"
#include "platform/Lib.h"
#include "platform/Stage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace quarrow {

// The tint starts as identity multipliers; render overwrites them for each tinted particle.
Emitter::Emitter(const ImageType& source, int frameWidth, int frameHeight) : _tint(1, 1, 1, 1) {
    setSource(source, frameWidth, frameHeight);
    active = true;
    particleCount = 0;
    smooth = !(QRW::stage && QRW::stage->quality == platform::StageQuality::LOW);
}

Emitter::~Emitter() = default;

void Emitter::setSource(const ImageType& source, int frameWidth, int frameHeight) {
    std::shared_ptr<platform::BitmapData> bitmap = source.isLeft() ? source.bitmap() : nullptr;
    std::shared_ptr<AtlasRegion> region = source.isLeft() ? nullptr : source.region();
    if (bitmap) {
        _width = bitmap->width();
        _height = bitmap->height();
    } else if (region) {
        _width = toInt(region->rect().width);
        _height = toInt(region->rect().height);
    } else {
        _width = _height = 0;
    }
    // A frame size of 0 takes the whole source as one frame.
    _frameWidth = frameWidth != 0 ? frameWidth : _width;
    _frameHeight = frameHeight != 0 ? frameHeight : _height;
    // Frames without area (or cut from nothing) cannot be counted: there are none.
    long long count = 0;
    // Whole frames per row times whole rows: a 64 × 32 source with 16 × 16 frames gives 4 × 2 = 8;
    // a negative frame size gives 0.
    if (_frameWidth > 0 && _frameHeight > 0)
        count = static_cast<long long>(_width / _frameWidth) * static_cast<long long>(_height / _frameHeight);
    // The product is taken in 64 bits and clamped, so a huge count cannot wrap the int.
    _frameCount = static_cast<int>(std::min<long long>(count, INT_MAX));

    if (source.isLeft()) {
        // A bitmap source draws in software from _source; the frame list is rebuilt only for a
        // region.
        blit = true;
        _source = bitmap;
        return;
    }
    blit = false;
    _frames.clear();
    // A region source that is null leaves no frames, so renderAtlas draws nothing.
    if (!region) return;
    _frames.reserve(static_cast<std::size_t>(_frameCount));
    platform::Rectangle cell(0, 0, _frameWidth, _frameHeight);
    // Cells go left to right and wrap to the next row at the source width: with width 64 and
    // frames of 16, x runs 0, 16, 32, 48, then moves to the next row.
    for (int i = 0; i < _frameCount; ++i) {
        _frames.push_back(region->clip(cell));
        cell.x += _frameWidth;
        if (cell.x >= _width) {
            cell.y += _frameHeight;
            cell.x = 0;
        }
    }
}

std::shared_ptr<ParticleType> Emitter::newType(const std::string& name, FrameList frames) {
    // The check comes first, so a duplicate name leaves the existing type in place.
    if (_types.count(name))
        throw std::invalid_argument("Cannot add multiple particle types of the same name");
    // Types get the emitter's frame size at this moment; a later setSource does not touch _types.
    auto type = std::make_shared<ParticleType>(name, std::move(frames), _frameWidth, _frameHeight);
    _types.emplace(name, type);
    return type;
}

std::shared_ptr<ParticleType> Emitter::getType(const std::string& name) const {
    auto it = _types.find(name);
    return it == _types.end() ? nullptr : it->second;
}

std::shared_ptr<ParticleType> Emitter::setMotion(const std::string& name, double angle, double distance,
                                                 double duration, double angleRange, double distanceRange,
                                                 double durationRange, EaseFunction ease, bool backwards) {
    auto type = getType(name);
    // A missing type is skipped, as in the other set calls.
    if (type)
        type->setMotion(angle, distance, duration, angleRange, distanceRange, durationRange, ease, backwards);
    return type;
}

std::shared_ptr<ParticleType> Emitter::setGravity(const std::string& name, double gravity,
                                                  double gravityRange) {
    auto type = getType(name);
    if (type) type->setGravity(gravity, gravityRange);
    return type;
}

std::shared_ptr<ParticleType> Emitter::setAlpha(const std::string& name, double start, double finish,
                                                EaseFunction ease) {
    auto type = getType(name);
    if (type) type->setAlpha(start, finish, ease);
    return type;
}

std::shared_ptr<ParticleType> Emitter::setColor(const std::string& name, int start, int finish,
                                                EaseFunction ease) {
    auto type = getType(name);
    if (type) type->setColor(start, finish, ease);
    return type;
}

Particle* Emitter::emit(const std::string& name, double x, double y) {
    // The lookup comes first, so an unknown name throws before any record or list changes.
    auto it = _types.find(name);
    if (it == _types.end()) throw std::invalid_argument("Particle type \"" + name + "\" does not exist.");
    ParticleType& type = *it->second;

    // Reuses the most recently freed record; otherwise a new one is made and _records keeps it, so
    // the returned pointer stays valid when the vector grows.
    Particle* p = _cache;
    if (p) {
        _cache = p->_next;
    } else {
        _records.push_back(std::make_unique<Particle>());
        p = _records.back().get();
    }
    // The record becomes the new head of the live list.
    p->_next = _particle;
    p->_prev = nullptr;
    if (_particle) _particle->_prev = p;

    // A plain pointer to the type, which _types keeps alive while the emitter holds it.
    p->_type = &type;
    p->_time = 0;
    // Four random draws in a fixed order (duration, angle, distance, gravity); changing the order
    // changes every seeded result.
    p->_duration = type._duration + type._durationRange * random::get_random();
    double a = type._angle + type._angleRange * random::get_random();
    double d = type._distance + type._distanceRange * random::get_random();
    // The angle is in radians, so a = 0 with d = 10 gives a move of (10, 0); the move is the whole
    // travel over the lifetime, relative to the emit point.
    p->_moveX = std::cos(a) * d;
    p->_moveY = std::sin(a) * d;
    p->_x = x;
    p->_y = y;
    p->_gravity = type._gravity + type._gravityRange * random::get_random();

    ++particleCount;
    _particle = p;
    return p;
}

Particle* Emitter::emitInCircle(const std::string& name, double x, double y, double radius) {
    double a = platform::random() * std::numbers::pi * 2;
    // The distance is the random number times the radius, not its square root, so points gather
    // toward the centre.
    double r = platform::random() * radius;
    return emit(name, x + std::cos(a) * r, y + std::sin(a) * r);
}

Particle* Emitter::emitInRectangle(const std::string& name, double x, double y, double width, double height) {
    // An unknown type fails before the point is drawn, so a failed emission leaves the seed alone.
    if (!_types.count(name)) return emit(name);
    // x is drawn before y.
    double px = x + random::get_random() * width;
    double py = y + random::get_random() * height;
    return emit(name, px, py);
}

void Emitter::update() {
    if (!_particle) return;
    // A fixed step is one frame's time at the assigned rate; otherwise it is the real elapsed
    // time.
    double step = QRW::fixed ? 1 / QRW::assignedFrameRate : QRW::elapsed;
    Particle* p = _particle;
    while (p) {
        // The next pointer is saved because freeing p rewrites p->_next.
        Particle* next = p->_next;
        p->_time += step;
        if (p->_time >= p->_duration) {
            if (p->_prev) p->_prev->_next = p->_next;
            if (p->_next) p->_next->_prev = p->_prev;
            // Freeing the head moves the head on.
            if (p == _particle) _particle = p->_next;
            p->_prev = nullptr;
            // Freed records go to the head of the free list, so the last one freed is the first
            // one reused.
            p->_next = _cache;
            _cache = p;
            --particleCount;
        }
        p = next;
    }
}

void Emitter::clear() {
    Particle* p = _particle;
    while (p) {
        Particle* next = p->_next;
        p->_prev = nullptr;
        p->_next = _cache;
        _cache = p;
        // One decrement per live particle brings the count to 0.
        --particleCount;
        p = next;
    }
    _particle = nullptr;
}

// The motion step shared by every drawing pass: the particle's position into _p, then gravity.
template <typename Fn>
void Emitter::eachParticle(const platform::Point& point, const platform::Point& camera, Fn&& fn) {
    if (!_particle) return;
    // The emitter's own position plus the point, with the camera scaled by the scroll factors; a
    // scroll factor of 0 keeps particles fixed on the screen.
    _point.x = point.x + get_x() - camera.x * scrollX;
    _point.y = point.y + get_y() - camera.y * scrollY;
    for (Particle* p = _particle; p; p = p->_next) {
        ParticleType& type = *p->_type;
        // A lifetime of 0 or less ends at the next update; until then the particle stands at its start.
        double t = p->_duration > 0 ? p->_time / p->_duration : 0;
        double td = type._ease ? type._ease(t) : t;
        // backwards runs the travel from the far end back to the emit point.
        double f = type._backwards ? 1 - td : td;
        _p.x = _point.x + p->_x + p->_moveX * f;
        _p.y = _point.y + p->_y + p->_moveY * f;
        // Gravity adds to the vertical move once per drawing pass, scaled by eased progress, after
        // this pass's position was taken; it shows from the next pass, and more passes per frame
        // mean more drift.
        if (active) p->_moveY += p->_gravity * td;
        fn(*p, type, t, td);
    }
}

void Emitter::render(platform::BitmapData& target, const platform::Point& point,
                     const platform::Point& camera) {
    eachParticle(point, camera, [&](Particle&, ParticleType& type, double t, double td) {
        // The type's frame rectangle is reused and rewritten for each of its particles.
        platform::Rectangle& frame = type._frame;
        // Ids run along the source's rows; a source without width has no frame to show.
        if (!_source || _width <= 0) return;
        int n = static_cast<int>(type._frames->size());
        if (n == 0) {
            frame.x = 0;
        } else {
            // The frame follows eased progress: with 4 ids and td = 0.6, i = 2; td = 1 gives i =
            // 4, which is outside the list, and so id 0.
            int i = toInt(td * n);
            int id = i >= 0 && i < n ? (*type._frames)[static_cast<std::size_t>(i)] : 0;
            frame.x = id * frame.width;
        }
        // Frame ids are laid out along rows: with source width 64, frame width 16 and id 5, x = 80
        // becomes row 1 (y = 16) and x = 16.
        frame.y = frame.height * toInt(frame.x / _width);
        frame.x = std::fmod(frame.x, static_cast<double>(_width));
        // Shifts by half a frame so the particle is centred on its position.
        _p.x -= frame.width * 0.5;
        _p.y -= frame.height * 0.5;
        if (type._buffer) {
            _tint.alphaMultiplier =
                type._alpha + type._alphaRange * (type._alphaEase ? type._alphaEase(t) : t);
            double c = type._colorEase ? type._colorEase(t) : t;
            _tint.redMultiplier = type._red + type._redRange * c;
            _tint.greenMultiplier = type._green + type._greenRange * c;
            _tint.blueMultiplier = type._blue + type._blueRange * c;
            // Clearing to transparent first keeps the previous particle's pixels out of this one's
            // tint.
            type._buffer->fillRect(type._bufferRect, 0);
            type._buffer->copyPixels(*_source, frame, QRW::zero, nullptr, nullptr, false);
            type._buffer->colorTransform(type._bufferRect, _tint);
            // The tinted buffer is blended in with alpha merging.
            target.copyPixels(*type._buffer, type._bufferRect, _p, nullptr, nullptr, true);
        } else {
            // Without a buffer the frame is copied untinted.
            target.copyPixels(*_source, frame, _p, nullptr, nullptr, true);
        }
    });
}

void Emitter::renderAtlas(int layer, const platform::Point& point, const platform::Point& camera) {
    // Positions are multiplied by the full screen scale and floored to whole screen pixels.
    double sx = QRW::screen ? QRW::screen->get_fullScaleX() : 1;
    double sy = QRW::screen ? QRW::screen->get_fullScaleY() : 1;
    eachParticle(point, camera, [&](Particle&, ParticleType& type, double t, double td) {
        // The remainder keeps the sign of trunc(td × n); a list emptied after construction shows frame 0.
        int n = static_cast<int>(type._frames->size());
        int id = 0;
        if (n > 0) {
            // Progress past the end wraps: with 4 ids and td = 1.25, 5 % 4 = 1.
            int i = toInt(td * n) % n;
            id = i >= 0 ? (*type._frames)[static_cast<std::size_t>(i)] : 0;
        }
        // A frame the source does not have is not drawn.
        if (id < 0 || static_cast<std::size_t>(id) >= _frames.size() ||
            !_frames[static_cast<std::size_t>(id)])
            return;
        // Alpha and colour follow raw progress through their own eases, as in render.
        double alpha = type._alpha + type._alphaRange * (type._alphaEase ? type._alphaEase(t) : t);
        double c = type._colorEase ? type._colorEase(t) : t;
        double red = type._red + type._redRange * c;
        double green = type._green + type._greenRange * c;
        double blue = type._blue + type._blueRange * c;
        // Unrotated, like the software path; the corner, not the centre, goes to the position.
        _frames[static_cast<std::size_t>(id)]->draw(std::floor(_p.x * sx), std::floor(_p.y * sy), layer, sx,
                                                    sy, 0, red, green, blue, alpha, smooth);
    });
}

void Emitter::renderParticle(const ParticleCallback& fn, const platform::Point& point,
                             const platform::Point& camera) {
    eachParticle(point, camera, [&](Particle&, ParticleType& type, double t, double td) {
        if (fn) fn(type, t, td);
    });
}

} // namespace quarrow
