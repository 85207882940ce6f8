/*
 * Reports touch events only when a stage is running with a touch screen.
 */
#include "platform/Multitouch.h"

#include "platform/Runtime.h"

namespace platform {

bool Multitouch::supportsTouchEvents() {
    Runtime* runtime = Runtime::current();
    return runtime && runtime->touchScreen();
}

} // namespace platform
