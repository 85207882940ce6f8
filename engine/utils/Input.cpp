#include "engine/utils/Input.h"

namespace quarrow {

void Input::enable() {}

void Input::update() {}

} // namespace quarrow
