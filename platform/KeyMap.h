// The keyboard's keys in the codes the stage's keyboard events carry: Flash-style key codes (A–Z 65–90,
// digits 48–57, arrows 37–40 …) and the character a key types. Private to the platform layer.
#pragma once

#include <SDL.h>

namespace platform {

/// The key code of an SDL key, 0 for keys without one.
int keyCodeFromSdl(SDL_Keycode key);
/// The character code the key types with the given modifier state (US layout), 0 for none.
int charCodeFromSdl(SDL_Keycode key, Uint16 modifiers);

} // namespace platform
