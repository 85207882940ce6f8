#include "engine/graphics/atlas/AtlasRegion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quarrow {

AtlasRegion::AtlasRegion(std::shared_ptr<AtlasData> parent, const platform::Rectangle& rect)
    : _rect(rect), _parent(std::move(parent)) {}

std::shared_ptr<AtlasRegion> AtlasRegion::clip(const platform::Rectangle& clipRect, const platform::Point*) {
    if (!_parent) return nullptr;
    platform::Rectangle r = clipRect;
    if (r.x + r.width > _rect.width) r.width = _rect.width - r.x;
    if (r.y + r.height > _rect.height) r.height = _rect.height - r.y;
    if (r.width < 0) r.width = 0;
    if (r.height < 0) r.height = 0;
    r.x += _rect.x;
    r.y += _rect.y;
    return _parent->createRegion(r);
}

// A rotated region's pixels are stored turned a quarter turn clockwise. Turning them back a quarter turn
// counter-clockwise about the tile's corner would lay the picture above that corner; the tile is moved
// down by the picture's height (the stored width) so that the picture fills the box below and right of
// (x, y), as for any other region.
void AtlasRegion::draw(double x, double y, int layer, double scaleX, double scaleY, double angle, double red,
                       double green, double blue, double alpha, std::optional<bool> smooth) {
    if (!_parent) return;
    if (rotated) {
        double t = angle * (std::numbers::pi / 180);
        double shift = _rect.width;
        x += std::sin(t) * scaleX * shift;
        y += std::cos(t) * scaleY * shift;
        angle += 90;
    }
    AtlasData::TileMatrix m = AtlasData::tileMatrix(scaleX, scaleY, angle);
    queue(x, y, m.a, m.b, m.c, m.d, layer, red, green, blue, alpha, smooth);
}

void AtlasRegion::drawMatrix(double tx, double ty, double a, double b, double c, double d, int layer,
                             double red, double green, double blue, double alpha,
                             std::optional<bool> smooth) {
    if (!_parent) return;
    if (rotated) {
        // The given transform places the upright picture; the stored pixels first take the quarter
        // turn and the shift described above.
        double shift = _rect.width;
        tx += c * shift;
        ty += d * shift;
        double na = -c, nb = -d, nc = a, nd = b;
        a = na;
        b = nb;
        c = nc;
        d = nd;
    }
    queue(tx, ty, a, b, c, d, layer, red, green, blue, alpha, smooth);
}

// A tile drawn at no size shows nothing and is not queued.
void AtlasRegion::queue(double tx, double ty, double a, double b, double c, double d, int layer, double red,
                        double green, double blue, double alpha, std::optional<bool> smooth) {
    if (!(std::min(std::hypot(a, b), std::hypot(c, d)) > 0)) return;
    _parent->prepareTileMatrix(_rect, layer, tx, ty, a, b, c, d, red, green, blue, alpha, smooth);
}

void AtlasRegion::destroy() {
    if (!_parent) return;
    std::shared_ptr<AtlasData> parent = std::move(_parent);
    _parent = nullptr;
    parent->destroy();
}

std::string AtlasRegion::toString() const { return "[AtlasRegion " + _rect.toString() + "]"; }

} // namespace quarrow
