/*
 * Turns a touch's screen position into scene coordinates by adding the camera offset, and counts
 * its age in step time.
 */
#include "engine/utils/Touch.h"

#include "engine/QRW.h"

namespace quarrow {

Touch::Touch(double x, double y, int id) : id(id), x(x), y(y), startX(x), startY(y) {}

double Touch::get_sceneX() const {
    return (QRW::camera ? QRW::camera->x : 0) + x;
}

double Touch::get_sceneY() const {
    return (QRW::camera ? QRW::camera->y : 0) + y;
}

bool Touch::get_pressed() const {
    // A step with zero elapsed time keeps it pressed.
    return time == 0;
}

void Touch::update() {
    time += QRW::elapsed;
}

} // namespace quarrow
