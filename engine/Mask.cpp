/*
 * Implements the plain mask, which is the parent's bounding box, together with the collision table
 * every mask starts with. The constructor enters tests against plain masks and mask lists, and
 * subclasses add theirs through addCheck. collide looks the pair up by exact class name, and boxes
 * are taken at each parent's position, plus the camera's when the parent follows it.
 */
#include "engine/Mask.h"

#include "engine/Entity.h"
#include "engine/QRW.h"
#include "engine/masks/Masklist.h"
#include "engine/masks/Projection.h"

namespace quarrow {

Mask::Mask() : Mask(CLASS_NAME) {}

Mask::Mask(std::string className) : _class(std::move(className)) {
    // The lambdas call virtual methods, so a subclass that overrides collideMask is reached
    // through this entry when collide runs.
    _check.emplace(CLASS_NAME, [this](Mask& other) { return collideMask(other); });
    _check.emplace(masks::Masklist::CLASS_NAME,
                   [this](Mask& other) { return collideMasklist(static_cast<masks::Masklist&>(other)); });
}

Entity* Mask::get_parent() const {
    // The entity that stands for "no entity" may still be handed in as a parent; it counts as none.
    return _parent == Entity::_EMPTY() ? nullptr : _parent;
}

Entity* Mask::set_parent(Entity* value) {
    _parent = value;
    if (value) update();
    return value;
}

bool Mask::collide(Mask& other) {
    auto own = _check.find(other._class);
    if (own != _check.end()) return own->second(other);
    auto theirs = other._check.find(_class);
    // Swapped: the other mask's test runs with this mask as its argument, so a pair needs an entry
    // in only one of the two tables.
    if (theirs != other._check.end()) return theirs->second(*this);
    return false;
}

bool Mask::collideMask(Mask& other) {
    return overlaps(parentBox(_parent), parentBox(other._parent));
}

bool Mask::collideMasklist(masks::Masklist& other) {
    // Hands the pair to the list, which tests its members against this mask.
    return other.collide(*this);
}

void Mask::debugDraw(platform::Graphics&, double, double) {}

void Mask::project(const platform::Point& axis, masks::Projection& projection) const {
    double ox = 0, oy = 0, w = 0, h = 0;
    if (_parent) {
        ox = _parent->originX;
        oy = _parent->originY;
        w = _parent->width;
        h = _parent->height;
    }
    // Example: a parent with origin (4, 2) and size 10×6 spans (-4, -2) to (6, 4) around its
    // position; without a parent the span is a single point.
    projection = masks::Projection::ofBox(axis.x, axis.y, -ox, -oy, w - ox, h - oy);
}

platform::Point Mask::parentPosition(const Entity* e) {
    if (!e) return {};
    if (!e->followCamera) return {e->x, e->y};
    return {e->x + QRW::camera->x, e->y + QRW::camera->y};
}

Mask::Box Mask::parentBox(const Entity* e) {
    if (!e) return {};
    platform::Point p = parentPosition(e);
    // Example: an entity at (100, 50) with origin (8, 8) and size 16×16 gives left 92, top 42,
    // width 16, height 16.
    return {p.x - e->originX, p.y - e->originY, double(e->width), double(e->height)};
}

} // namespace quarrow
