// The scene's queries: hit tests by type, nearest members, counts, ends of the lists and collectors.
#include "engine/Scene.h"

#include "engine/QRW.h"
#include "engine/utils/MathUtil.h"

#include <cmath>
#include <cstdlib>

namespace quarrow {

namespace {

// The squared gap between two ranges along one axis, the first range starting at a1 and so on.
double squareGap(double a1, double l1, double a2, double l2) {
    double gap = a1 > a2 ? a1 - (a2 + l2) : a2 - (a1 + l1);
    return gap * gap;
}

// Returns the squared Euclidean distance; the nearest searches only compare distances, so no
// square root is taken.
double squarePoints(double x1, double y1, double x2, double y2) {
    double dx = x1 - x2;
    double dy = y1 - y2;
    return dx * dx + dy * dy;
}

// The member of list (may be null) with the least squareDistance among those accept takes (all when
// accept is null); ties go to the earlier in the list.
template <typename SquareDistance>
Entity* nearestIn(const EntityList* list, SquareDistance squareDistance,
                  bool (*accept)(const Entity&) = nullptr) {
    // A type with no members has no list, so the search finds nothing.
    if (!list) return nullptr;
    // The strict comparison below means a later member at an equal distance never replaces the
    // earlier one, so ties go to the head side of the list.
    double best = QRW::NUMBER_MAX_VALUE;
    Entity* result = nullptr;
    for (Entity& n : *list) {
        if (accept && !accept(n)) continue;
        double d = squareDistance(n);
        if (d < best) {
            best = d;
            result = &n;
        }
    }
    return result;
}

} // namespace

// The pointer refers to the entry inside _types, so it is valid only while that type keeps its
// entry; removeType erases the entry when its list empties.
const EntityList* Scene::entitiesForType(const std::string& type) const {
    auto it = _types.find(type);
    return it == _types.end() ? nullptr : &it->second;
}

template <typename Hit>
void Scene::collideInto(const std::string& type, std::vector<Entity*>& into, Hit hit) const {
    // Only collidable members reach hit, so the hit tests need not check the flag themselves.
    const EntityList* list = entitiesForType(type);
    if (!list) return;
    for (Entity& e : *list)
        if (e.collidable && hit(e)) into.push_back(&e);
}

Entity* Scene::collideRect(const std::string& type, double x, double y, double width, double height) const {
    const EntityList* list = entitiesForType(type);
    if (!list) return nullptr;
    // Each member tests its own box at its current position, and the walk stops at the first hit.
    // Type lists hold the most recently registered member first, so that member wins.
    for (Entity& e : *list)
        if (e.collidable && e.collideRect(e.get_x(), e.get_y(), x, y, width, height)) return &e;
    return nullptr;
}

Entity* Scene::collidePoint(const std::string& type, double x, double y) const {
    const EntityList* list = entitiesForType(type);
    if (!list) return nullptr;
    Entity* result = nullptr;
    for (Entity& e : *list) {
        // Every member is examined. The strict comparison keeps the first of several hits on the
        // same layer.
        if (!e.collidable || !e.collidePoint(e.get_x(), e.get_y(), x, y)) continue;
        // The smallest layer number is drawn last, on top of the others under the point.
        if (!result || e._layer < result->_layer) result = &e;
    }
    return result;
}

void Scene::collideRectInto(const std::string& type, double x, double y, double width, double height,
                            std::vector<Entity*>& into) const {
    collideInto(type, into,
                [&](Entity& e) { return e.collideRect(e.get_x(), e.get_y(), x, y, width, height); });
}

void Scene::collidePointInto(const std::string& type, double x, double y, std::vector<Entity*>& into) const {
    collideInto(type, into, [&](Entity& e) { return e.collidePoint(e.get_x(), e.get_y(), x, y); });
}

void Scene::collideCircleInto(const std::string& type, double x, double y, double radius,
                              std::vector<Entity*>& into) const {
    const EntityList* list = entitiesForType(type);
    if (!list) return;
    // Squared distances are compared, so no square root is needed. The comparison is strict, so a
    // position exactly on the rim is left out. The collidable flag is not consulted here.
    const double squareRadius = radius * radius;
    for (Entity& e : *list) {
        double dx = x - e.get_x();
        double dy = y - e.get_y();
        if (dx * dx + dy * dy < squareRadius) into.push_back(&e);
    }
}

Entity* Scene::collideLine(const std::string& type, int fromX, int fromY, int toX, int toY, int precision,
                           platform::Point* p) const {
    // A precision of 0 or less would never advance the samples, so it is raised to 1.
    if (precision < 1) precision = 1;
    const double dx = double(toX) - fromX;
    const double dy = double(toY) - fromY;
    // The line is shorter than one step, for example (0,0) to (3,0) at precision 5. Without p,
    // only the end point is tested. With p and distinct ends, the search runs again at precision
    // 1. Integer ends closer than 1 are equal, so that second call never comes back here.
    if (std::sqrt(dx * dx + dy * dy) < precision) {
        if (!p) return collidePoint(type, toX, toY);
        if (fromX == toX && fromY == toY) {
            p->x = toX;
            p->y = toY;
            return collidePoint(type, toX, toY);
        }
        return collideLine(type, fromX, fromY, toX, toY, 1, p);
    }

    const double xDelta = std::abs(dx);
    const double yDelta = std::abs(dy);
    // A step's sign follows the direction along its axis. On an axis with no movement, the
    // minor-axis scaling below turns the step into 0.
    double xStep = toX > fromX ? precision : -precision;
    double yStep = toY > fromY ? precision : -precision;
    double x = fromX;
    double y = fromY;
    Entity* hit = nullptr;
    // The axis with the larger movement advances by the full precision, and the other axis by its
    // share. For example, (0,0) to (10,4) at precision 2 gives steps of 2 and 0.8 and samples at x
    // = 0, 2, 4, 6, 8. When both movements are equal, y is the major axis.
    if (xDelta > yDelta) {
        yStep *= yDelta / xDelta;
        // The comparison is strict, so the sampling stops before the end point; the end point is
        // handled after the loop.
        while (xStep > 0 ? x < toX : x > toX) {
            if ((hit = collidePoint(type, x, y))) break;
            x += xStep;
            y += yStep;
        }
    } else {
        xStep *= xDelta / yDelta;
        while (yStep > 0 ? y < toY : y > toY) {
            if ((hit = collidePoint(type, x, y))) break;
            x += xStep;
            y += yStep;
        }
    }

    // After a hit, (x, y) is the hitting sample and one step back is the previous sample, which
    // was free.
    if (hit) {
        if (!p) return hit;
        // At unit precision, that previous sample is reported directly. At a coarser precision,
        // the search reruns unit by unit from that sample, truncated to integers, to find the hit
        // and free point more closely.
        if (precision == 1) {
            p->x = x - xStep;
            p->y = y - yStep;
            return hit;
        }
        // Search the stretch from the last free sample again, unit by unit.
        return collideLine(type, toInt(x - xStep), toInt(y - yStep), toX, toY, 1, p);
    }
    // A coarse walk skipped the end point, so the end point is tested here. When it hits and p is
    // given, the stretch from the last sample (one step behind x, y) to the end is searched again
    // at unit precision.
    if (precision > 1) {
        if (!p) return collidePoint(type, toX, toY);
        if (collidePoint(type, toX, toY))
            return collideLine(type, toInt(x - xStep), toInt(y - yStep), toX, toY, 1, p);
    }
    // Nothing was hit, so p receives the end point.
    if (p) {
        p->x = toX;
        p->y = toY;
    }
    return nullptr;
}

// A member's box starts at its position minus its origin and spans its width and height.
Entity* Scene::nearestToRect(const std::string& type, double x, double y, double width, double height) const {
    return nearestIn(entitiesForType(type), [&](const Entity& n) {
        return squareRects(x, y, width, height, n.get_x() - n.originX, n.get_y() - n.originY, n.width,
                           n.height);
    });
}

Entity* Scene::nearestFrom(const std::string& type, const Entity& e, bool useHitboxes,
                           bool (*accept)(const Entity&)) const {
    // Both modes measure from e's box corner. In point mode, that corner is compared with each
    // member's position, not with its box.
    const double left = e.get_x() - e.originX;
    const double top = e.get_y() - e.originY;
    return nearestIn(
        entitiesForType(type),
        [&](const Entity& n) {
            if (!useHitboxes) return squarePoints(left, top, n.get_x(), n.get_y());
            return squareRects(left, top, e.width, e.height, n.get_x() - n.originX, n.get_y() - n.originY,
                               n.width, n.height);
        },
        accept);
}

Entity* Scene::nearestToEntity(const std::string& type, const Entity& e, bool useHitboxes) const {
    return nearestFrom(type, e, useHitboxes, nullptr);
}

Entity* Scene::nearestToPoint(const std::string& type, double x, double y, bool useHitboxes) const {
    return nearestIn(entitiesForType(type), [&](const Entity& n) {
        if (!useHitboxes) return squarePoints(x, y, n.get_x(), n.get_y());
        return squarePointRect(x, y, n.get_x() - n.originX, n.get_y() - n.originY, n.width, n.height);
    });
}

// Overlap is tested strictly, but rectangles that only touch are also at distance 0 through
// squareGap. For example, (0,0,10,10) and (15,20,5,5) overlap on neither axis, giving 5² + 10² =
// 125.
double Scene::squareRects(double x1, double y1, double w1, double h1, double x2, double y2, double w2,
                          double h2) {
    const bool xOverlap = x1 < x2 + w2 && x2 < x1 + w1;
    const bool yOverlap = y1 < y2 + h2 && y2 < y1 + h1;
    if (xOverlap) return yOverlap ? 0 : squareGap(y1, h1, y2, h2);
    if (yOverlap) return squareGap(x1, w1, x2, w2);
    return squareGap(x1, w1, x2, w2) + squareGap(y1, h1, y2, h2);
}

// The inside tests include the edges. For example, the point (15,3) against (0,0,10,10) lies
// within the y range, so only the x gap counts: 15 − 10 = 5, giving 25.
double Scene::squarePointRect(double px, double py, double rx, double ry, double rw, double rh) {
    auto gap = [](double p, double r, double length) {
        // When the point lies past the range, the gap is measured from the range's end; otherwise
        // it is measured from the range's start.
        double g = p > r ? p - (r + length) : r - p;
        return g * g;
    };
    const bool xInside = rx <= px && px <= rx + rw;
    const bool yInside = ry <= py && py <= ry + rh;
    if (xInside) return yInside ? 0 : gap(py, ry, rh);
    if (yInside) return gap(px, rx, rw);
    return gap(px, rx, rw) + gap(py, ry, rh);
}

int Scene::get_count() const {
    return static_cast<int>(_update.length());
}

int Scene::typeCount(const std::string& type) const {
    const EntityList* list = entitiesForType(type);
    return list ? static_cast<int>(list->length()) : 0;
}

// Counts are kept per exact class name, so instances of subclasses are not included.
int Scene::classCount(const std::string& name) const {
    auto it = _classCount.find(name);
    return it == _classCount.end() ? 0 : it->second;
}

int Scene::layerCount(int layer) const {
    auto it = _layers.find(layer);
    return it == _layers.end() ? 0 : static_cast<int>(it->second.length());
}

int Scene::get_layers() const {
    return static_cast<int>(_layerList.size());
}

int Scene::get_uniqueTypes() const {
    return static_cast<int>(_types.size());
}

Entity* Scene::get_first() const {
    return _update.first();
}

Entity* Scene::layerFirst(int layer) const {
    auto it = _layers.find(layer);
    return it == _layers.end() ? nullptr : it->second.first();
}

Entity* Scene::layerLast(int layer) const {
    auto it = _layers.find(layer);
    return it == _layers.end() ? nullptr : it->second.last();
}

// _layerList holds the largest number first, so its back is the smallest layer. That layer's tail
// is drawn last of all.
Entity* Scene::get_farthest() const {
    return _layerList.empty() ? nullptr : layerLast(_layerList.back());
}

Entity* Scene::get_nearest() const {
    return _layerList.empty() ? nullptr : layerFirst(_layerList.front());
}

// An empty scene also yields 0, so get_layers tells it apart from a real layer 0.
int Scene::get_layerFarthest() const {
    return _layerList.empty() ? 0 : _layerList.back();
}

int Scene::get_layerNearest() const {
    return _layerList.empty() ? 0 : _layerList.front();
}

// The map holds plain pointers to members. unregisterName clears a name only when it is called for
// the entity that holds it.
Entity* Scene::getInstance(const std::string& name) const {
    auto it = _entityNames.find(name);
    return it == _entityNames.end() ? nullptr : it->second;
}

// The members are appended after whatever into already holds; into is not cleared first.
std::vector<Entity*>& Scene::getType(const std::string& type, std::vector<Entity*>& into) const {
    if (const EntityList* list = entitiesForType(type))
        for (Entity& e : *list)
            into.push_back(&e);
    return into;
}

std::vector<Entity*>& Scene::getLayer(int layer, std::vector<Entity*>& into) const {
    auto it = _layers.find(layer);
    if (it != _layers.end())
        for (Entity& e : it->second)
            into.push_back(&e);
    return into;
}

std::vector<Entity*>& Scene::getAll(std::vector<Entity*>& into) const {
    for (Entity& e : _update)
        into.push_back(&e);
    return into;
}

} // namespace quarrow
