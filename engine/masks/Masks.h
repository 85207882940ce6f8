// Collision shapes beyond an entity's plain box. Every shape derives from Hitbox (an integer rectangle
// at an offset from its parent entity) and writes its bounding box into the parent, so plain box tests
// and shaped tests agree; finer answers come through the mask base's dispatch tables. Mask lists combine
// shapes, polygons turn about an origin, grids and sloped grids hold tiles, circles and pixel masks test
// by distance and by opaque pixels, and Vector and Projection carry the separating-axis arithmetic.
#pragma once

#include "engine/Mask.h"
#include "engine/masks/Circle.h"
#include "engine/masks/Grid.h"
#include "engine/masks/Hitbox.h"
#include "engine/masks/Masklist.h"
#include "engine/masks/Pixelmask.h"
#include "engine/masks/Polygon.h"
#include "engine/masks/Projection.h"
#include "engine/masks/SlopedGrid.h"
#include "engine/masks/Vector.h"
