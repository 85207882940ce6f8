// The entity's collision tests, distances, movement against solid types and clamps.
#include "engine/Entity.h"

#include "engine/QRW.h"
#include "engine/Scene.h"
#include "engine/utils/MathUtil.h"

#include <cmath>

namespace quarrow {

// Masks read the entity's position through the entity, so a test stores the trial position for its
// duration. The position is put back however the test ends, a throwing mask test included; the saved
// values live here rather than only in _x, _y, so that a test nested inside a mask test cannot lose them.
class Entity::TrialPlacement {
public:
    TrialPlacement(Entity& e, double x, double y) : _e(e), _savedX(e.x), _savedY(e.y) {
        e._x = _savedX;
        e._y = _savedY;
        // The trial position is in the coordinates of the position as read; for an entity that follows
        // the camera the stored value is that less the camera, so masks see it where the boxes were tested.
        e.x = e.followCamera ? x - QRW::camera->x : x;
        e.y = e.followCamera ? y - QRW::camera->y : y;
    }
    ~TrialPlacement() {
        _e.x = _savedX;
        _e.y = _savedY;
    }
    TrialPlacement(const TrialPlacement&) = delete;
    TrialPlacement& operator=(const TrialPlacement&) = delete;

private:
    Entity& _e;
    double _savedX;
    double _savedY;
};

namespace {

// The probe that stands for a rectangle or a point in mask tests, shaped to the rectangle given.
Entity& shapeProbe(double x, double y, double width, double height) {
    if (!QRW::entity) QRW::entity = std::make_shared<Entity>();
    Entity& probe = *QRW::entity;
    probe.x = x;
    probe.y = y;
    probe.width = toInt(width);
    probe.height = toInt(height);
    probe.originX = probe.originY = 0;
    return probe;
}

} // namespace

bool Entity::overlapsEntity(const Entity& e, double px, double py) const {
    double left = px - originX;
    double top = py - originY;
    double eLeft = e.get_x() - e.originX;
    double eTop = e.get_y() - e.originY;
    return left + width > eLeft && top + height > eTop && eLeft + e.width > left && eTop + e.height > top;
}

bool Entity::masksCollide(Entity& e) {
    if (_mask) return _mask->collide(e._mask ? *e._mask : *e.HITBOX);
    if (!e._mask) return true;
    return e._mask->collide(*HITBOX);
}

Entity* Entity::collide(const std::string& type, double px, double py) {
    if (!_scene || !collidable) return nullptr;
    const EntityList* list = _scene->entitiesForType(type);
    if (!list) return nullptr;
    TrialPlacement trial(*this, px, py);
    for (Entity* e = list->first(); e; e = list->next(*e)) {
        if (!e->collidable || e == this) continue;
        if (overlapsEntity(*e, px, py) && masksCollide(*e)) return e;
    }
    return nullptr;
}

Entity* Entity::collideTypes(const SolidType& types, double px, double py) {
    if (!_scene) return nullptr;
    const SolidType::Value& value = types.get_type();
    if (value.isLeft()) return collide(value.left(), px, py);
    for (const std::string& type : value.right())
        if (Entity* e = collide(type, px, py)) return e;
    return nullptr;
}

Entity* Entity::collideWith(Entity& e, double px, double py) {
    TrialPlacement trial(*this, px, py);
    if (collidable && e.collidable && overlapsEntity(e, px, py) && masksCollide(e)) return &e;
    return nullptr;
}

void Entity::collideInto(const std::string& type, double px, double py, std::vector<Entity*>& into) {
    if (!_scene || !collidable) return;
    const EntityList* list = _scene->entitiesForType(type);
    if (!list) return;
    TrialPlacement trial(*this, px, py);
    for (Entity* e = list->first(); e; e = list->next(*e)) {
        if (!e->collidable || e == this) continue;
        if (overlapsEntity(*e, px, py) && masksCollide(*e)) into.push_back(e);
    }
}

void Entity::collideTypesInto(const std::vector<std::string>& types, double px, double py,
                              std::vector<Entity*>& into) {
    if (!_scene) return;
    for (const std::string& type : types)
        collideInto(type, px, py, into);
}

bool Entity::collideRect(double px, double py, double rX, double rY, double rWidth, double rHeight) {
    double left = px - originX;
    double top = py - originY;
    if (!(left + width >= rX && top + height >= rY && left <= rX + rWidth && top <= rY + rHeight))
        return false;
    if (!_mask) return true;
    TrialPlacement trial(*this, px, py);
    Entity& probe = shapeProbe(rX, rY, rWidth, rHeight);
    return _mask->collide(*probe.HITBOX);
}

bool Entity::collidePoint(double px, double py, double pX, double pY) {
    double left = px - originX;
    double top = py - originY;
    if (!(pX >= left && pY >= top && pX < left + width && pY < top + height)) return false;
    if (!_mask) return true;
    TrialPlacement trial(*this, px, py);
    Entity& probe = shapeProbe(pX, pY, 1, 1);
    return _mask->collide(*probe.HITBOX);
}

double Entity::distanceFrom(const Entity& e, bool useHitboxes) const {
    if (!useHitboxes) return math::distance(get_x(), get_y(), e.get_x(), e.get_y());
    return math::distanceRects(get_x() - originX, get_y() - originY, width, height, e.get_x() - e.originX,
                              e.get_y() - e.originY, e.width, e.height);
}

double Entity::distanceToPoint(double px, double py, bool useHitbox) const {
    if (!useHitbox) return math::distance(get_x(), get_y(), px, py);
    return math::distanceRectPoint(px, py, get_x() - originX, get_y() - originY, width, height);
}

double Entity::distanceToRect(double rX, double rY, double rWidth, double rHeight) const {
    return math::distanceRects(rX, rY, rWidth, rHeight, get_x() - originX, get_y() - originY, width, height);
}

void Entity::moveBy(double dx, double dy, const std::optional<SolidType>& solidType, bool sweep) {
    _moveX += dx;
    _moveY += dy;
    // A move that is not a number would poison every later move; it is dropped.
    if (std::isnan(_moveX)) _moveX = 0;
    if (std::isnan(_moveY)) _moveY = 0;
    int rx = toInt(std::floor(_moveX + 0.5));
    int ry = toInt(std::floor(_moveY + 0.5));
    _moveX -= rx;
    _moveY -= ry;
    if (!std::isfinite(_moveX)) _moveX = 0;
    if (!std::isfinite(_moveY)) _moveY = 0;

    if (!solidType) {
        x += rx;
        y += ry;
        return;
    }
    if (rx != 0) {
        if (!collidable || (!sweep && !collideTypes(*solidType, get_x() + rx, get_y()))) {
            x += rx;
        } else {
            const int s = rx > 0 ? 1 : -1;
            while (rx != 0) {
                Entity* e = collideTypes(*solidType, get_x() + s, get_y());
                if (e && moveCollideX(*e)) break;
                x += s;
                rx -= s;
            }
        }
    }
    if (ry != 0) {
        if (!collidable || (!sweep && !collideTypes(*solidType, get_x(), get_y() + ry))) {
            y += ry;
        } else {
            const int s = ry > 0 ? 1 : -1;
            while (ry != 0) {
                Entity* e = collideTypes(*solidType, get_x(), get_y() + s);
                if (e && moveCollideY(*e)) break;
                y += s;
                ry -= s;
            }
        }
    }
}

void Entity::moveTo(double px, double py, const std::optional<SolidType>& solidType, bool sweep) {
    moveBy(px - get_x(), py - get_y(), solidType, sweep);
}

void Entity::moveTowards(double px, double py, double amount, const std::optional<SolidType>& solidType,
                         bool sweep) {
    _point.x = px - get_x();
    _point.y = py - get_y();
    if (_point.x * _point.x + _point.y * _point.y > amount * amount) _point.normalize(amount);
    // The scratch point is shared: take the step out of it before anything else can write it.
    double stepX = _point.x;
    double stepY = _point.y;
    moveBy(stepX, stepY, solidType, sweep);
}

void Entity::moveAtAngle(double angle, double amount, const std::optional<SolidType>& solidType, bool sweep) {
    double a = angle * QRW::RAD;
    moveBy(std::cos(a) * amount, std::sin(a) * amount, solidType, sweep);
}

bool Entity::moveCollideX(Entity&) {
    return true;
}

bool Entity::moveCollideY(Entity&) {
    return true;
}

// The bounds are compared with the position as read; the stored coordinate of an entity that follows the
// camera is that position less the camera, so the box as read ends within the bounds.
void Entity::clampHorizontal(double left, double right, double margin) {
    double camera = followCamera ? QRW::camera->x : 0;
    if (get_x() - originX < left + margin) x = left + originX + margin - camera;
    if (get_x() - originX + width > right - margin) x = right - width + originX - margin - camera;
}

void Entity::clampVertical(double top, double bottom, double margin) {
    double camera = followCamera ? QRW::camera->y : 0;
    if (get_y() - originY < top + margin) y = top + originY + margin - camera;
    if (get_y() - originY + height > bottom - margin) y = bottom - height + originY - margin - camera;
}

} // namespace quarrow
