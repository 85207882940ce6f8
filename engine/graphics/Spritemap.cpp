#include "engine/graphics/Spritemap.h"

#include "engine/QRW.h"
#include "engine/Random.h"
#include "engine/graphics/atlas/AtlasData.h"
#include "engine/graphics/atlas/TileAtlas.h"
#include "engine/utils/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quarrow {

namespace {
const char* const MULTIPLES_MESSAGE = "Source image width and height should be multiples of the frame width and height.";
} // namespace

// ---- Animation ----

Animation::Animation(std::optional<std::string> name, FrameList frames, double frameRate, bool loop,
                     Spritemap* parent)
    : name(std::move(name)), frames(frames ? std::move(frames) : std::make_shared<std::vector<int>>()),
      frameRate(frameRate == 0 ? QRW::assignedFrameRate : frameRate),
      frameCount(static_cast<int>(this->frames->size())), loop(loop) {
    set_parent(parent);
}

void Animation::play(bool reset, bool reverse) {
    if (!_parent) return;
    if (name) _parent->play(*name, reset, reverse);
    else _parent->playAnimation(shared_from_this(), reset, reverse);
}

int Animation::frameAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= frames->size()) return 0;
    return (*frames)[static_cast<std::size_t>(index)];
}

// ---- Spritemap ----

struct Spritemap::Source {
    std::optional<ImageType> image;
    std::shared_ptr<platform::Rectangle> rect;
    std::shared_ptr<TileAtlas> atlas;
    int width = 0;
    int height = 0;
};

Spritemap::Source Spritemap::frameSource(const TileType& source, int frameWidth, int frameHeight) {
    if (frameWidth < 0 || frameHeight < 0) throw std::invalid_argument(MULTIPLES_MESSAGE);
    Source s;
    s.rect = std::make_shared<platform::Rectangle>(0, 0, frameWidth, frameHeight);
    std::shared_ptr<TileAtlas> atlas;
    if (source.isLeft()) {
        if (QRW::renderMode != RenderMode::HARDWARE) {
            s.image = ImageType::fromBitmapData(source.bitmap());
            s.width = source.bitmap()->width();
            s.height = source.bitmap()->height();
            return s;
        }
        // A bitmap source in HARDWARE mode is drawn from a tile atlas of its own, like a converted one.
        atlas = std::make_shared<TileAtlas>(AtlasData::create(source.bitmap()));
    } else {
        atlas = source.atlas();
    }
    if (frameWidth > atlas->get_width() || frameHeight > atlas->get_height())
        throw std::invalid_argument("Frame width and height can't be bigger than the source image dimension.");
    atlas->prepare(frameWidth == 0 ? atlas->get_width() : frameWidth,
                   frameHeight == 0 ? atlas->get_height() : frameHeight);
    s.image = ImageType::fromAtlasRegion(atlas->getRegion(0));
    s.atlas = atlas;
    s.width = atlas->get_width();
    s.height = atlas->get_height();
    return s;
}

Spritemap::Spritemap(TileType source, int frameWidth, int frameHeight, std::function<void()> callback)
    : Spritemap(frameSource(source, frameWidth, frameHeight), std::move(callback)) {}

Spritemap::Spritemap(Source source, std::function<void()> callback)
    : Image(std::move(source.image), source.rect), _rect(source.rect), _width(source.width),
      _height(source.height), _atlas(std::move(source.atlas)) {
    if (_rect->width == 0) _rect->width = _width;
    if (_rect->height == 0) _rect->height = _height;
    double restX = std::fmod(static_cast<double>(_width), _rect->width);
    double restY = std::fmod(static_cast<double>(_height), _rect->height);
    if (!(restX == 0 && restY == 0)) throw std::invalid_argument(MULTIPLES_MESSAGE);
    _columns = toInt(std::ceil(_width / _rect->width));
    _rows = toInt(std::ceil(_height / _rect->height));
    _frameCount = _columns * _rows;
    callbackFunc = std::move(callback);
    updateBuffer();
    active = true;
}

// A frame number outside the strip (playFrames does not wrap its list, setFrame and a list edited by its
// owner can give any number) is clamped to the nearest frame for display, in both modes, instead of
// selecting a region that does not exist or a rectangle beyond the source.
int Spritemap::shownFrame() const {
    if (_frameCount <= 0) return 0;
    return std::clamp(_frame, 0, _frameCount - 1);
}

void Spritemap::updateBuffer(bool clearBefore) {
    if (!blit) {
        // An atlas cut earlier with another frame size may hold fewer regions than the grid has frames.
        if (!_atlas) return;
        int f = std::min(shownFrame(), _atlas->regionCount() - 1);
        if (f >= 0) _region = _atlas->getRegion(f);
        return;
    }
    // While the image part is being built the grid does not exist yet.
    if (_width > 0 && _height > 0 && _columns > 0) {
        int f = shownFrame();
        _rect->x = (f % _columns) * _rect->width;
        _rect->y = (f / _columns) * _rect->height;
        // The flipped source is the mirrored bitmap, so the frame is found at the mirrored place.
        if (_flipped) _rect->x = _width - _rect->width - _rect->x;
    }
    Image::updateBuffer(clearBefore);
}

void Spritemap::update() {
    if (!_anim || complete) return;
    double step = QRW::fixed ? _anim->frameRate / QRW::assignedFrameRate : _anim->frameRate * QRW::elapsed;
    _timer += step * rate;
    // An endless step (an infinite rate) would never be used up.
    if (!std::isfinite(_timer)) _timer = 0;
    if (_timer < 1) return;
    // The callback may drop the last other reference to this strip, or play another animation.
    std::shared_ptr<Graphic> keepAlive = weak_from_this().lock();
    std::shared_ptr<Animation> playing = _anim;
    while (_timer >= 1) {
        _timer -= 1;
        _index += reverse ? -1 : 1;
        bool atEnd = reverse ? _index < 0 : _index >= playing->frameCount;
        if (!atEnd) continue;
        if (playing->loop) {
            _index = reverse ? playing->frameCount - 1 : 0;
            if (callbackFunc) callbackFunc();
            // A callback that stopped or changed the animation ends this update's steps.
            if (_anim != playing) break;
        } else {
            _index = reverse ? 0 : playing->frameCount - 1;
            complete = true;
            if (callbackFunc) callbackFunc();
            break;
        }
    }
    if (_anim) _frame = _anim->frameAt(_index);
    updateBuffer();
}

std::shared_ptr<Animation> Spritemap::add(const std::string& name, FrameList frames, double frameRate, bool loop) {
    if (_anims.contains(name)) throw std::invalid_argument("Cannot have multiple animations with the same name");
    if (!frames) frames = std::make_shared<std::vector<int>>();
    for (int& f : *frames) {
        f %= _frameCount;
        if (f < 0) f += _frameCount;
    }
    auto anim = std::make_shared<Animation>(name, frames, frameRate, loop, this);
    _anims[name] = anim;
    return anim;
}

std::shared_ptr<Animation> Spritemap::play(const std::string& name, bool reset, bool reverse) {
    if (!reset && _anim && _anim->name == name) return _anim;
    auto it = _anims.find(name);
    if (it == _anims.end()) {
        stop(reset);
        return nullptr;
    }
    _anim = it->second;
    this->reverse = reverse;
    restart();
    return _anim;
}

std::shared_ptr<Animation> Spritemap::playFrames(FrameList frames, double frameRate, bool loop, bool reset,
                                                 bool reverse) {
    if (!frames || frames->empty()) {
        stop(reset);
        return nullptr;
    }
    if (!reset && _anim && _anim->frames == frames) return _anim;
    return playAnimation(std::make_shared<Animation>(std::nullopt, std::move(frames), frameRate, loop), reset,
                         reverse);
}

std::shared_ptr<Animation> Spritemap::playAnimation(std::shared_ptr<Animation> anim, bool reset, bool reverse) {
    if (!anim) throw std::invalid_argument("No animation supplied");
    if (!reset && anim == _anim) return anim;
    _anim = std::move(anim);
    this->reverse = reverse;
    restart();
    return _anim;
}

void Spritemap::restart() {
    // Without a current animation there is nothing to start again.
    if (!_anim) return;
    _index = reverse ? static_cast<int>(_anim->frames->size()) - 1 : 0;
    _timer = 0;
    _frame = _anim->frameAt(_index);
    complete = false;
    updateBuffer();
}

void Spritemap::stop(bool reset) {
    if (reset) _index = _frame = (reverse && _anim) ? static_cast<int>(_anim->frames->size()) - 1 : 0;
    _anim = nullptr;
    complete = true;
    updateBuffer();
}

int Spritemap::getFrame(int column, int row) const { return (row % _rows) * _columns + (column % _columns); }

void Spritemap::setFrame(int column, int row) {
    _anim = nullptr;
    int f = getFrame(column, row);
    if (f == _frame) return;
    _frame = f;
    updateBuffer();
}

void Spritemap::randFrame() { set_frame(random::rand(_frameCount)); }

void Spritemap::setAnimFrame(const std::string& name, int index) {
    auto it = _anims.find(name);
    // An unknown name or an animation without frames has no frame to show.
    if (it == _anims.end() || it->second->frames->empty()) return;
    int n = static_cast<int>(it->second->frames->size());
    int i = index % n;
    if (i < 0) i += n;
    set_frame(it->second->frameAt(i));
}

int Spritemap::set_frame(int value) {
    _anim = nullptr;
    int v = value % _frameCount;
    if (v < 0) v += _frameCount;
    if (v == _frame) return v;
    _frame = v;
    updateBuffer();
    return _frame;
}

int Spritemap::set_index(int value) {
    // Without a current animation, or with one of no frames, there is no position to move to.
    if (!_anim || _anim->frameCount == 0) return 0;
    int i = value % _anim->frameCount;
    if (i == _index) return i;
    _index = i;
    _frame = _anim->frameAt(i);
    updateBuffer();
    return _index;
}

std::string Spritemap::get_currentAnim() const { return _anim && _anim->name ? *_anim->name : std::string(); }

const PropertyTable<Spritemap>& Spritemap::properties() {
    static const PropertyTable<Spritemap> table = [] {
        PropertyTable<Spritemap> t(Image::properties());
        t.add("rate", [](const Spritemap& s) { return s.rate; }, [](Spritemap& s, double v) { s.rate = v; });
        t.add("frame", [](const Spritemap& s) { return double(s.get_frame()); },
              [](Spritemap& s, double v) { s.set_frame(toInt(v)); });
        t.add("index", [](const Spritemap& s) { return double(s.get_index()); },
              [](Spritemap& s, double v) { s.set_index(toInt(v)); });
        t.add("frameCount", [](const Spritemap& s) { return double(s.get_frameCount()); }, nullptr);
        t.add("columns", [](const Spritemap& s) { return double(s.get_columns()); }, nullptr);
        t.add("rows", [](const Spritemap& s) { return double(s.get_rows()); }, nullptr);
        return t;
    }();
    return table;
}

std::optional<double> Spritemap::getProperty(std::string_view name) const { return properties().get(*this, name); }

bool Spritemap::setProperty(std::string_view name, double value) { return properties().set(*this, name, value); }

} // namespace quarrow
