// One reset of the platform layer's own statics: the headless window and its clock, and the audio
// device. Tests call it (through quarrow::resetGlobals in the engine) so that each starts from a
// platform nobody has touched.
#pragma once

namespace platform {

/// Shuts down the headless window, puts the real clock back and closes the audio device.
void resetGlobals();

} // namespace platform
