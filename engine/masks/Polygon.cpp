/*
 * Implements the convex polygon mask. The constructor and set_points build the edge normals and
 * then the bounding box. Rotation turns the corners and axes together about origin, and set_angle
 * refreshes the box only while the polygon is placed. Most tests project the corners onto axes and
 * compare intervals, shifting this polygon's interval by the offset between the frames. Grid tests
 * reuse the box test on a scratch hitbox and entity moved to each solid tile. Circle tests use a
 * ray crossing count, then the closest point on each edge.
 */
#include "engine/masks/Polygon.h"

#include "engine/Entity.h"
#include "engine/QRW.h"
#include "engine/masks/Cells.h"
#include "engine/masks/Circle.h"
#include "engine/masks/Grid.h"
#include "engine/masks/Masklist.h"
#include "engine/masks/Projection.h"
#include "engine/masks/Vector.h"
#include "engine/utils/MathUtil.h"
#include "platform/Graphics.h"

#include <cassert>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace quarrow::masks {

namespace {

// These are the box axes; collideMask and collideGrid test them because a box's edges lie on them
// while the polygon's own axes may not.
const platform::Point vertical(0, 1);
const platform::Point horizontal(1, 0);

// Rounds halves up, as the bounds are rounded.
int nearest(double v) {
    // Example: 2.5 gives 3 and -2.5 gives -2.
    return toInt(std::floor(v + 0.5));
}

} // namespace

Polygon::Polygon(std::vector<platform::Point> points, std::optional<platform::Point> origin)
    : Hitbox(CLASS_NAME, 1, 1, 0, 0), origin(origin.value_or(platform::Point())) {
    // The count is checked first, so generateAxes and project never see fewer than 3 corners.
    if (points.size() < 3) throw std::runtime_error(TOO_FEW_SIDES);
    _points = std::move(points);
    // These scratch objects are owned by the polygon and reused by every collideGrid call.
    _fakeEntity = std::make_shared<Entity>();
    _fakeTileHitbox = std::make_shared<Hitbox>();
    addCheck<&Polygon::collideGrid>();
    addCheck<&Polygon::collideCircle>();
    addCheck<&Polygon::collidePolygon>();
    // The axes and box are built at once, so a polygon has bounds before it is placed.
    updateAxes();
}

std::shared_ptr<Polygon> Polygon::createPolygon(int sides, double radius, double angle) {
    if (sides < 3) throw std::runtime_error(TOO_FEW_SIDES);
    std::vector<platform::Point> points;
    points.reserve(static_cast<std::size_t>(sides));
    // Corners start at angle pi and step around the circle, shifted by radius so the circle's box
    // starts at (0, 0); e.g. 4 sides with radius 10 give (0, 10), (10, 0), (20, 10), (10, 20).
    const double step = 2 * std::numbers::pi / sides;
    for (int i = 0; i < sides; ++i) {
        double a = i * step + std::numbers::pi;
        points.emplace_back(std::cos(a) * radius + radius, std::sin(a) * radius + radius);
    }
    auto polygon = std::make_shared<Polygon>(std::move(points));
    // The origin is set to the centre before set_angle, so the turn is about the centre.
    polygon->origin = platform::Point(radius, radius);
    polygon->set_angle(angle);
    return polygon;
}

std::shared_ptr<Polygon> Polygon::createFromArray(const std::vector<double>& points) {
    std::vector<platform::Point> corners;
    corners.reserve(points.size() / 2 + 1);
    // An odd count pairs the last x with y 0; the constructor still rejects fewer than 3 corners.
    for (std::size_t k = 0; k < points.size(); k += 2)
        corners.emplace_back(points[k], k + 1 < points.size() ? points[k + 1] : 0.0);
    return std::make_shared<Polygon>(std::move(corners));
}

bool Polygon::separatedOn(const platform::Point& axis, const Mask& other, double offX, double offY) const {
    Projection first;
    Projection second;
    project(axis, first);
    other.project(axis, second);
    // Only this polygon's interval is shifted, by the frame offset measured along the axis; the
    // other's interval stays in its own coordinates.
    double offset = axis.x * offX + axis.y * offY;
    first.min += offset;
    first.max += offset;
    // The comparisons are strict, so intervals that only touch are not separated and touching
    // shapes collide.
    return first.min > second.max || second.min > first.max;
}

bool Polygon::collideMask(Mask& other) {
    platform::Point f = frame();
    // The other mask projects relative to its parent position, so the offset is measured from that
    // position; a hitbox's projection already includes its own offset.
    platform::Point o = parentPosition(other.get_parent());
    double offX = f.x - o.x;
    double offY = f.y - o.y;
    if (separatedOn(vertical, other, offX, offY)) return false;
    if (separatedOn(horizontal, other, offX, offY)) return false;
    // One separating axis proves there is no collision; when none is found, the convex shapes
    // overlap.
    for (const platform::Point& axis : _axes)
        if (separatedOn(axis, other, offX, offY)) return false;
    return true;
}

bool Polygon::collideHitbox(Hitbox& other) {
    return collideMask(other);
}

bool Polygon::collideGrid(Grid& grid) {
    const int tw = grid.get_tileWidth(), th = grid.get_tileHeight();
    // The tile size and parent are written on each call, since successive grids may differ.
    _fakeEntity->width = tw;
    _fakeEntity->height = th;
    _fakeTileHitbox->set_x(0);
    _fakeTileHitbox->set_y(0);
    _fakeTileHitbox->set_width(tw);
    _fakeTileHitbox->set_height(th);
    _fakeTileHitbox->set_parent(_fakeEntity.get());
    const platform::Point p = parentPosition(grid.get_parent());
    const double gridX = p.x + grid.get_x(), gridY = p.y + grid.get_y();
    // Only the tiles that the polygon's extent touches can pass the two box axes; one more ring of tiles
    // on each side keeps a tile whose touching the rounding of the two ways of placing it might decide.
    const platform::Point f = frame();
    Projection across;
    Projection down;
    project(horizontal, across);
    project(vertical, down);
    const cells::Range touchedColumns =
        cells::touched(f.x + across.min - gridX - tw, f.x + across.max - gridX + tw, tw, grid.columns);
    const cells::Range touchedRows =
        cells::touched(f.y + down.min - gridY - th, f.y + down.max - gridY + th, th, grid.rows);
    for (int row = touchedRows.first; row < touchedRows.end; ++row)
        for (int column = touchedColumns.first; column < touchedColumns.end; ++column) {
            // Empty tiles are skipped; a solid tile moves the scratch entity to its top-left
            // corner, so the hitbox test sees that tile's rectangle.
            if (!grid.getTileXY(column, row)) continue;
            _fakeEntity->x = gridX + double(column) * tw;
            _fakeEntity->y = gridY + double(row) * th;
            if (collideHitbox(*_fakeTileHitbox)) return true;
        }
    return false;
}

bool Polygon::collideCircle(Circle& circle) {
    const platform::Point P = frame();
    const platform::Point M = circle.center();
    const std::size_t n = _points.size();
    // Crossing count of a ray from the centre towards +x: odd means the centre is inside.
    bool inside = false;
    for (std::size_t i = 0; i < n; ++i) {
        const platform::Point& pi = _points[i];
        const platform::Point& pj = _points[i == 0 ? n - 1 : i - 1];
        // Only edges that straddle the centre's row are counted; an edge with equal y at both ends
        // never enters, so the division below never divides by zero.
        if ((P.y + pi.y > M.y) != (P.y + pj.y > M.y)) {
            // This is the x where the edge meets the horizontal line through the centre; a
            // crossing to the right of the centre toggles inside.
            double crossing = P.x + pi.x + (pj.x - pi.x) * (M.y - P.y - pi.y) / (pj.y - pi.y);
            if (crossing > M.x) inside = !inside;
        }
    }
    // A centre inside answers true even when the circle is too small to reach any edge.
    if (inside) return true;
    const double radius = circle.get_radius();
    const double squaredRadius = radius * radius;
    for (std::size_t i = 0; i < n; ++i) {
        const platform::Point& pi = _points[i];
        const platform::Point& pj = _points[i == 0 ? n - 1 : i - 1];
        const platform::Point edge = Vector::sub(pj, pi);
        const double length = Vector::get_squareLength(edge);
        // A corner repeated makes an edge of no length, whose closest point is the corner itself.
        const double t = length > 0 ? Vector::dot(Vector::sub(Vector::sub(M, P), pi), edge) / length : 0;
        platform::Point q = t < 0 ? pi : t > 1 ? pj : Vector::add(pi, Vector::scalar_mult(edge, t));
        const double dx = M.x - (P.x + q.x), dy = M.y - (P.y + q.y);
        // The comparison is >=, so a circle that just touches an edge collides.
        if (squaredRadius >= dx * dx + dy * dy) return true;
    }
    return false;
}

bool Polygon::collidePolygon(Polygon& other) {
    platform::Point f = frame();
    platform::Point o = other.frame();
    double offX = f.x - o.x;
    double offY = f.y - o.y;
    // Both sets of axes are needed, because a separating axis of two convex polygons is the normal
    // of an edge of one of them.
    for (const platform::Point& axis : _axes)
        if (separatedOn(axis, other, offX, offY)) return false;
    for (const platform::Point& axis : other._axes)
        if (separatedOn(axis, other, offX, offY)) return false;
    return true;
}

void Polygon::project(const platform::Point& axis, Projection& projection) const {
    // The polygon always has at least 3 corners, so the first corner is always present to seed the
    // interval.
    double min = Vector::dot(axis, _points[0]);
    double max = min;
    for (std::size_t i = 1; i < _points.size(); ++i) {
        double d = Vector::dot(axis, _points[i]);
        if (d < min)
            min = d;
        else if (d > max)
            max = d;
    }
    projection.min = min;
    projection.max = max;
}

void Polygon::update() {
    Projection first;
    Projection second;
    project(horizontal, first);
    // Bounds are rounded half up; e.g. corners spanning x -0.5 to 9.6 give left 0 and width
    // nearest(10.1) = 10.
    int px = nearest(first.min);
    _width = nearest(first.max - first.min);
    project(vertical, second);
    int py = nearest(second.min);
    _height = nearest(second.max - second.min);
    // minX to maxY include the offset, and Masklist::update reads these in place of the offset and
    // size.
    minX = _x + px;
    minY = _y + py;
    maxX = minX + _width;
    maxY = minY + _height;
    // A listed polygon leaves the parent to the list, whose update writes the combined box.
    if (list) {
        list->update();
        return;
    }
    if (Entity* parent = get_parent()) {
        // The origin is the negated box corner, not the negated offset, since the rotated shape
        // may reach left of or above its offset.
        parent->originX = -minX;
        parent->originY = -minY;
        parent->width = _width;
        parent->height = _height;
    }
}

void Polygon::debugDraw(platform::Graphics& graphics, double scaleX, double scaleY) {
    platform::Point f = frame();
    double offX = f.x - QRW::camera->x;
    double offY = f.y - QRW::camera->y;
    graphics.beginFill(0xFF, 0.3);
    // Starting at the last corner closes the outline through the first corner.
    const platform::Point& last = _points.back();
    graphics.moveTo((last.x + offX) * scaleX, (last.y + offY) * scaleY);
    for (const platform::Point& p : _points)
        graphics.lineTo((p.x + offX) * scaleX, (p.y + offY) * scaleY);
    graphics.endFill();
    graphics.drawCircle((origin.x + offX) * scaleX, (origin.y + offY) * scaleY, 2);
}

double Polygon::set_angle(double value) {
    // An unchanged angle returns at once; otherwise rotate turns the polygon by the difference.
    if (value == _angle) return value;
    rotate(value - _angle);
    _angle = value;
    // A polygon that is neither attached nor listed keeps its bounds as they were.
    if (placed()) update();
    return value;
}

const std::vector<platform::Point>& Polygon::set_points(std::vector<platform::Point> value) {
    if (value.size() < 3) throw std::runtime_error(TOO_FEW_SIDES);
    _points = std::move(value);
    // Axes and bounds are rebuilt only while the polygon is placed; otherwise the old axes stay
    // until updateAxes runs.
    if (placed()) updateAxes();
    return _points;
}

void Polygon::rotate(double angle) {
    _angle += angle;
    // Degrees become radians, negated; e.g. turning by 90 takes a corner at (10, 0) from an origin
    // at (0, 0) to (0, -10).
    const double r = angle * std::numbers::pi / -180;
    for (platform::Point& p : _points) {
        double dx = p.x - origin.x;
        double dy = p.y - origin.y;
        double a = std::atan2(dy, dx) + r;
        double len = std::sqrt(dy * dy + dx * dx);
        p.x = std::cos(a) * len + origin.x;
        p.y = std::sin(a) * len + origin.y;
    }
    // Axes are unit vectors, so they are turned by the angle alone and keep unit length.
    for (platform::Point& axis : _axes) {
        double a = std::atan2(axis.y, axis.x) + r;
        axis.x = std::cos(a);
        axis.y = std::sin(a);
    }
}

void Polygon::generateAxes() {
    _axes.clear();
    const std::size_t n = _points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const platform::Point& previous = _points[i == 0 ? n - 1 : i - 1];
        platform::Point d = Vector::sub(_points[i], previous);
        // The edge is turned a quarter, so (dx, dy) becomes (dy, -dx); e.g. the edge from (0, 0)
        // to (10, 0) gives axis (0, -1).
        platform::Point axis(d.y, -d.x);
        Vector::normalize(axis);
        _axes.push_back(axis);
    }
}

void Polygon::removeDuplicateAxes() {
    if (_axes.size() < 2) return;
    auto duplicate = [](const platform::Point& a, const platform::Point& b) {
        // Opposite normals give mirrored intervals that separate the same cases, so they count as
        // duplicates; e.g. a rectangle's four axes reduce to two.
        bool parallel = std::abs(a.x - b.x) < EPSILON && std::abs(a.y - b.y) < EPSILON;
        bool opposite = std::abs(b.x + a.x) < EPSILON && std::abs(a.y + b.y) < EPSILON;
        return parallel || opposite;
    };
    // Each axis is compared with those before it, from the last axis down; the walk does not revisit
    // pairs once an axis is dropped, so a rare duplicate may stay, which costs a test but no answer.
    long i = static_cast<long>(_axes.size()) - 1;
    long j = i - 1;
    while (i > 0) {
        if (duplicate(_axes[static_cast<std::size_t>(i)], _axes[static_cast<std::size_t>(j)])) {
            _axes.erase(_axes.begin() + i);
            --i;
        }
        --j;
        if (j < 0) {
            --i;
            j = i - 1;
        }
    }
}

void Polygon::updateAxes() {
    // update runs last, so the box is recomputed from the current corners.
    generateAxes();
    removeDuplicateAxes();
    update();
}

} // namespace quarrow::masks
