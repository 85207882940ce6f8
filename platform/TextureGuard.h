// A watch on textures for test builds. The test executables are linked with every SDL call that makes,
// destroys or uses a texture wrapped (the linker's --wrap, see tests/CMakeLists.txt): each texture made
// is in a registry until it is destroyed, and a call given a texture not in it (drawn, filled, set up or
// destroyed after its destruction) is reported and not handed to SDL, whose reads of freed memory
// AddressSanitizer cannot see. A destroyed texture is really freed only a while later, so that SDL does
// not give its address to a new texture while an old copy of it may still be drawn from. The program is
// linked without the wrappers, and this file's code is then not in it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace platform::textureGuard {

/// report is called with what went wrong each time a texture is used or destroyed after its
/// destruction; an empty one puts back the default, which writes it to stderr. Returns the one before.
std::function<void(const std::string&)> onFault(std::function<void(const std::string&)> report);
/// Textures made so far in the process (0 in an executable without the wrappers): a mark for
/// destroyMadeSince.
std::size_t made();
/// Destroys, behind their keepers' backs, every texture made since mark (made()) that is still live, as
/// a fault in their keeper would: for the tests of the guard. Returns how many it destroyed.
std::size_t destroyMadeSince(std::size_t mark);

} // namespace platform::textureGuard
