/*
 * Implements the rectangular mask, which is a rectangle at an integer offset from the parent
 * entity. Other rectangles are tested against it by strict overlap, and its corners are projected
 * onto axes for separating-axis tests. Each setter goes through change, which ignores an unchanged
 * value and otherwise calls changed. When the mask is listed, changed hands the work to the
 * enclosing list, whose update rewrites the parent; otherwise the mask rewrites the parent itself.
 */
#include "engine/masks/Hitbox.h"

#include "engine/Entity.h"
#include "engine/QRW.h"
#include "engine/masks/Masklist.h"
#include "engine/masks/Projection.h"
#include "platform/Graphics.h"

#include <cassert>

namespace quarrow::masks {

Hitbox::Hitbox(int width, int height, int x, int y) : Hitbox(CLASS_NAME, width, height, x, y) {}

Hitbox::Hitbox(std::string className, int width, int height, int x, int y)
    : Mask(std::move(className)), _width(width), _height(height), _x(x), _y(y) {
    // Only hitboxes (and shapes made through this constructor) carry this class name.
    addCheck<&Hitbox::collideHitbox>();
}

platform::Point Hitbox::frame() const {
    platform::Point p = parentPosition(_parent);
    return {p.x + _x, p.y + _y};
}

bool Hitbox::collideMask(Mask& other) {
    platform::Point f = frame();
    return overlaps({f.x, f.y, double(_width), double(_height)}, parentBox(other.get_parent()));
}

bool Hitbox::collideHitbox(Hitbox& other) {
    platform::Point a = frame();
    platform::Point b = other.frame();
    return overlaps({a.x, a.y, double(_width), double(_height)},
                    {b.x, b.y, double(other._width), double(other._height)});
}

void Hitbox::project(const platform::Point& axis, Projection& projection) const {
    // The corners are relative to the parent position, not absolute; Polygon::separatedOn adds the
    // offset between frames itself.
    projection = Projection::ofBox(axis.x, axis.y, _x, _y, double(_x) + _width, double(_y) + _height);
}

void Hitbox::update() {
    if (Entity* parent = get_parent()) {
        // The origin is the negated offset, e.g. an offset of (4, 2) gives origin (-4, -2).
        parent->originX = -_x;
        parent->originY = -_y;
        parent->width = _width;
        parent->height = _height;
    }
    if (list) list->update();
}

void Hitbox::changed() {
    // With no list and no parent there is nothing to rewrite, so nothing runs.
    if (list)
        list->update();
    else if (get_parent())
        update();
}

int Hitbox::change(int& field, int value) {
    // An equal value returns early, so no update reaches the list or the parent.
    if (value == field) return field;
    field = value;
    changed();
    return field;
}

int Hitbox::set_x(int value) {
    return change(_x, value);
}

int Hitbox::set_y(int value) {
    return change(_y, value);
}

int Hitbox::set_width(int value) {
    return change(_width, value);
}

int Hitbox::set_height(int value) {
    return change(_height, value);
}

void Hitbox::debugDraw(platform::Graphics& graphics, double scaleX, double scaleY) {
    // A lone hitbox draws nothing; only members of a list holding two or more masks are outlined.
    if (!list || list->get_count() <= 1) return;
    platform::Point p = parentPosition(_parent);
    graphics.drawRect((get_x() + p.x - QRW::camera->x) * scaleX, (get_y() + p.y - QRW::camera->y) * scaleY,
                      get_width() * scaleX, get_height() * scaleY);
}

} // namespace quarrow::masks
