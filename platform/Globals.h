// One reset of the platform layer's own statics: the headless window and its clock, the audio device,
// the asset catalogue, the font registry, the trace sink and the thread starts that tests make fail.
// Tests call it (through quarrow::resetGlobals in the engine) so that each starts from a platform nobody
// has touched, and the program calls it as it ends, so that no static is left holding another for
// static destruction.
#pragma once

namespace platform {

/// Shuts down the headless window, puts the real clock back, closes the audio device, forgets every
/// asset library, cached asset and registered font, sends traces to standard output again and lets
/// thread starts succeed again.
void resetGlobals();

} // namespace platform
