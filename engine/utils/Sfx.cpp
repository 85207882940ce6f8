#include "engine/utils/Sfx.h"

namespace quarrow {

void Sfx::onGlobalUpdated(bool) {}

} // namespace quarrow
