// Moving objects relative to points and areas: at an angle from a point, around an anchor, towards a
// target, kept inside a rectangle. Objects are reached through Position, so entities, points and
// anything with x and y properties move alike.
#pragma once

#include "engine/Position.h"

namespace quarrow::placement {

/// Puts object at angle and length from (x, y).
void angleXY(Position object, double angle, double length = 1, double x = 0, double y = 0);
/// Turns object around anchor by angle (relative) or puts it at angle from anchor.
void rotateAround(Position object, Position anchor, double angle = 0, bool relative = true);
/// Pulls object to within distance of anchor.
void anchorTo(Position object, Position anchor, double distance = 0);
/// Moves object by at most distance towards (x, y).
void stepTowards(Position object, double x, double y, double distance = 1);
/// Keeps object inside the rectangle, margin away from its edges.
void clampInRect(Position object, double x, double y, double width, double height, double margin = 0);

} // namespace quarrow::placement
