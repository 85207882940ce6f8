#include "engine/graphics/atlas/AtlasRegion.h"

#include "engine/graphics/atlas/Atlas.h"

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

const platform::Rectangle& AtlasRegion::shown() {
    std::uint64_t version = _parent->bitmapVersion();
    if (version != _shownVersion) {
        _shown = _parent->opaqueBounds(_rect);
        _shownVersion = version;
    }
    return _shown;
}

namespace {

// Whether min(hypot(a, b), hypot(c, d)) > 0, without square roots: this runs for every tile of every
// frame. The first edge needs a length (an infinite part gives one, a NaN part none); the second only
// must not be (0, 0), as the minimum passes over a NaN there.
bool hasSize(double a, double b, double c, double d) {
    bool first = std::isinf(a) || std::isinf(b) || ((a != 0 || b != 0) && !std::isnan(a) && !std::isnan(b));
    return first && !(c == 0 && d == 0);
}

} // namespace

// A tile drawn at no size, or of a wholly transparent rectangle, shows nothing and is not queued; it still
// activates the texture, as a tile that shows would (see AtlasData::activate). A trimmed tile keeps a margin
// around the part that shows, wide enough for filtering to fade out in: a texel, and two of the stage's
// pixels' worth of texels, since the renderer may hold the texture shrunk to the drawn size. A picture the
// renderer shows texel by texel (unsmoothed, and kept whole) needs only the texel. Beyond that margin the
// whole rectangle draws nothing, so the picture is the same.
void AtlasRegion::queue(double tx, double ty, double a, double b, double c, double d, int layer, double red,
                        double green, double blue, double alpha, std::optional<bool> smooth) {
    if (!hasSize(a, b, c, d)) {
        _parent->activate();
        return;
    }
    const platform::Rectangle& part = shown();
    if (!(part.width > 0 && part.height > 0)) {
        _parent->activate();
        return;
    }
    if (!AtlasData::trimsTiles()) {
        _parent->prepareTileMatrix(_rect, layer, tx, ty, a, b, c, d, red, green, blue, alpha, smooth);
        return;
    }
    double scale = std::min(std::hypot(a, b), std::hypot(c, d));
    double margin = _parent->texelByTexel(smooth.value_or(Atlas::smooth))
                        ? 1
                        : std::ceil(1 + 2 / (scale * AtlasData::viewScale()));
    double left = std::max(_rect.x, part.x - margin), top = std::max(_rect.y, part.y - margin);
    double right = std::min(_rect.x + _rect.width, part.x + part.width + margin);
    double bottom = std::min(_rect.y + _rect.height, part.y + part.height + margin);
    // Where the trimmed rectangle's corner lands when the whole rectangle's corner lands at (tx, ty).
    double dx = left - _rect.x, dy = top - _rect.y;
    _parent->prepareTileMatrix(platform::Rectangle(left, top, right - left, bottom - top), layer,
                               tx + a * dx + c * dy, ty + b * dx + d * dy, a, b, c, d, red, green, blue, alpha,
                               smooth);
}

void AtlasRegion::destroy() {
    if (!_parent) return;
    std::shared_ptr<AtlasData> parent = std::move(_parent);
    _parent = nullptr;
    parent->destroy();
}

std::string AtlasRegion::toString() const { return "[AtlasRegion " + _rect.toString() + "]"; }

} // namespace quarrow
