#include "engine/graphics/Draw.h"

namespace quarrow {

void Draw::init() {}

void Draw::resetTarget() {}

} // namespace quarrow
