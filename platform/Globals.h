// One reset of the platform layer's own statics: the headless window, its drawing choices and its
// clock, the touch input mode, the audio device and the sound decoder's thread, the asset catalogue, the
// font registry, the trace sink, the faults said once, every fault that tests set (platform/TestSeams.h),
// the save store's run-long choices and the package's names. Tests call it (through quarrow::resetGlobals
// in the engine) so that each starts from a platform nobody has touched, and the program calls it as it
// ends, so that no static is left holding another for static destruction.
#pragma once

namespace platform {

/// Shuts down the headless window and puts back its drawing choices, the real clock and the touch input
/// mode, closes the audio device, waits for the sound decoder's thread to end, forgets every asset
/// library, cached asset and registered font, sends traces to standard output again, forgets the faults
/// already reported, clears every test seam, and forgets the save folder chosen for the run and the
/// package's names.
void resetGlobals();

} // namespace platform
