#include "engine/masks/Pixelmask.h"

#include "engine/QRW.h"
#include "engine/utils/MathUtil.h"

#include <cassert>
#include <cmath>
#include <stdexcept>

namespace quarrow::masks {

Pixelmask::Pixelmask(std::shared_ptr<platform::BitmapData> source, int x, int y)
    : Hitbox(CLASS_NAME, 1, 1, x, y), _data(std::move(source)) {
    if (!_data) throw std::runtime_error(INVALID_SOURCE);
    _width = _data->width();
    _height = _data->height();
    _check.insert_or_assign(Mask::CLASS_NAME, [this](Mask& other) { return collideMask(other); });
    _check.insert_or_assign(CLASS_NAME, [this](Mask& other) {
        assert(dynamic_cast<Pixelmask*>(&other));
        return collidePixelmask(static_cast<Pixelmask&>(other));
    });
    _check.insert_or_assign(Hitbox::CLASS_NAME, [this](Mask& other) {
        assert(dynamic_cast<Hitbox*>(&other));
        return collideHitbox(static_cast<Hitbox&>(other));
    });
}

Pixelmask::Pixelmask(const std::string& source, int x, int y) : Pixelmask(QRW::getBitmap(source), x, y) {}

bool Pixelmask::collideMask(Mask&) {
    return false;
}

bool Pixelmask::collideHitbox(Hitbox&) {
    return false;
}

bool Pixelmask::collidePixelmask(Pixelmask& other) {
    const platform::Point a = frame();
    const platform::Point b = other.frame();
    const double dx = b.x - a.x, dy = b.y - a.y;
    const platform::Rectangle own(0, 0, _data->width(), _data->height());
    const platform::Rectangle theirs(dx, dy, other._data->width(), other._data->height());
    const platform::Rectangle i = own.intersection(theirs);
    if (i.isEmpty()) return false;
    // One column and one row past the intersection: with a fractional offset the other image's last
    // pixels still reach into them; where they do not, the reads fall outside an image and are clear.
    const int endX = toInt(std::floor(i.x + i.width + 1));
    const int endY = toInt(std::floor(i.y + i.height + 1));
    for (int x = toInt(std::floor(i.x)); x < endX; ++x)
        for (int y = toInt(std::floor(i.y)); y < endY; ++y) {
            const std::uint32_t mine = _data->getPixel32(x, y) >> 24;
            const std::uint32_t yours =
                other._data->getPixel32(toInt(std::floor(x - dx)), toInt(std::floor(y - dy))) >> 24;
            if (mine > 0 && yours > 0) return true;
        }
    return false;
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
