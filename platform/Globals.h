// One reset of the platform layer's own statics: the headless window and its clock, the audio device,
// the asset catalogue, the font registry, the trace sink, the faults said once, the file fault injected
// by tests, the save store's run-long choices, the package's names and the thread starts that tests
// make fail. Tests call it (through quarrow::resetGlobals in the engine) so that each starts from a
// platform nobody has touched, and the program calls it as it ends, so that no static is left holding
// another for static destruction.
#pragma once

namespace platform {

/// Shuts down the headless window, puts the real clock back, closes the audio device, forgets every
/// asset library, cached asset and registered font, sends traces to standard output again, forgets the
/// faults already reported, removes an injected file fault, forgets the save folder chosen for the run
/// and the package's names, and lets thread starts succeed again.
void resetGlobals();

} // namespace platform
