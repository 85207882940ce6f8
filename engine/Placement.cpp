/*
 * Places objects through Position, so every function reads and writes stored x and y. anchorTo and
 * stepTowards compute the offset in the shared scratch point QRW::point and overwrite whatever it
 * held.
 */
#include "engine/Placement.h"

#include "engine/QRW.h"
#include "engine/utils/MathUtil.h"

#include <cmath>

namespace quarrow::placement {

void angleXY(Position object, double angle, double length, double x, double y) {
    double r = angle * QRW::RAD;
    object.set_x(std::cos(r) * length + x);
    object.set_y(std::sin(r) * length + y);
}

void rotateAround(Position object, Position anchor, double angle, bool relative) {
    // With relative set, the object's current angle from the anchor is added, which turns it by
    // angle; otherwise angle is used as given. The distance from the anchor is kept either way.
    if (relative) angle += math::angle(anchor.get_x(), anchor.get_y(), object.get_x(), object.get_y());
    double d = math::distance(anchor.get_x(), anchor.get_y(), object.get_x(), object.get_y());
    angleXY(object, angle, d, anchor.get_x(), anchor.get_y());
}

void anchorTo(Position object, Position anchor, double distance) {
    QRW::point.x = object.get_x() - anchor.get_x();
    QRW::point.y = object.get_y() - anchor.get_y();
    // Example: anchor (0, 0), object (6, 8), distance 5: the offset of length 10 shrinks to (3,
    // 4). Offsets already within distance are left as they are.
    if (QRW::point.length() > distance) QRW::point.normalize(distance);
    object.set_x(anchor.get_x() + QRW::point.x);
    object.set_y(anchor.get_y() + QRW::point.y);
}

void stepTowards(Position object, double x, double y, double distance) {
    QRW::point.x = x - object.get_x();
    QRW::point.y = y - object.get_y();
    // Landing on the target when it is within reach avoids overshooting, and it also covers a zero
    // offset.
    if (QRW::point.length() <= distance) {
        object.set_x(x);
        object.set_y(y);
        return;
    }
    QRW::point.normalize(distance);
    object.set_x(object.get_x() + QRW::point.x);
    object.set_y(object.get_y() + QRW::point.y);
}

void clampInRect(Position object, double x, double y, double w, double h, double margin) {
    object.set_x(math::clamp(object.get_x(), x + margin, x + w - margin));
    object.set_y(math::clamp(object.get_y(), y + margin, y + h - margin));
}

} // namespace quarrow::placement
