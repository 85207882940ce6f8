#include "engine/masks/Pixelmask.h"

#include "engine/BitmapCache.h"
#include "engine/masks/Cells.h"

#include <cassert>
#include <stdexcept>

namespace quarrow::masks {

Pixelmask::Pixelmask(std::shared_ptr<platform::BitmapData> source, int x, int y)
    : Hitbox(CLASS_NAME, 1, 1, x, y), _data(std::move(source)) {
    if (!_data) throw std::runtime_error(INVALID_SOURCE);
    _width = _data->width();
    _height = _data->height();
    // The entries for plain masks and hitboxes made by the base classes already reach this class's tests.
    addCheck<&Pixelmask::collidePixelmask>();
}

Pixelmask::Pixelmask(const std::string& source, int x, int y) : Pixelmask(bitmaps::get(source), x, y) {}

bool Pixelmask::collideMask(Mask&) {
    return false;
}

bool Pixelmask::collideHitbox(Hitbox&) {
    return false;
}

bool Pixelmask::collidePixelmask(Pixelmask& other) {
    // Pixels are unit squares: two opaque pixels meet when they overlap by some area. At a fractional
    // offset a pixel of one image so overlaps up to four of the other's, whichever image asks.
    const platform::Point a = frame();
    const platform::Point b = other.frame();
    const platform::BitmapData& mine = *_data;
    const platform::BitmapData& theirs = *other._data;
    auto opaque = [](const platform::BitmapData& image) {
        return [&image](int x, int y) { return (image.getPixel32(x, y) >> 24) > 0; };
    };
    return cells::solidOverlap(cells::Lattice{1, 1, mine.width(), mine.height()}, opaque(mine),
                               cells::Lattice{1, 1, theirs.width(), theirs.height()}, b.x - a.x, b.y - a.y,
                               opaque(theirs));
}

std::shared_ptr<platform::BitmapData> Pixelmask::set_data(std::shared_ptr<platform::BitmapData> value) {
    // A mask without an image would fail at its next test; refuse it here, where the cause is plain.
    if (!value) throw std::runtime_error(INVALID_SOURCE);
    _data = value;
    _width = _data->width();
    _height = _data->height();
    update();
    return value;
}

} // namespace quarrow::masks
