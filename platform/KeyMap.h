// The keyboard's keys in the codes the stage's keyboard events carry: the engine's key codes (A–Z 65–90,
// digits 48–57, arrows 37–40, F1–F15 112–126, keypad 96–111 …) and the character a key types. A key
// gives the same pair on its down and its up, whatever the modifiers, so that nothing that reads both
// can take one key for two. Private to the platform layer; free of SDL types so tests can reach it.
#pragma once

#include <cstdint>

namespace platform {

/// The key code of an SDL key code (SDL_Keycode), 0 for keys without one.
int keyCodeFromSdl(std::int32_t key);
/// The character code of an SDL key code: the unshifted character the key types (lower-case letter,
/// digit, space, punctuation; 8, 9, 13, 27 and 127 for backspace, tab, enter, escape and delete), 0 for
/// keys that type none.
int charCodeFromSdl(std::int32_t key);

} // namespace platform
