// One reset of everything the engine keeps in statics, and of the platform beneath it: the engine-wide
// state in QRW, input (with gestures, touches, joysticks and keys), saved data, sound registries, the
// atlases and the drawing target, the placeholder entity and the platform's own statics. Tests call it
// before and after each case instead of listing resets; the program calls it as it ends, so that static
// destruction finds nothing that still refers to another static.
#pragma once

namespace quarrow {

/// Returns every engine and platform static to its start-up value.
void resetGlobals();

} // namespace quarrow
