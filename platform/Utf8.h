// UTF-8 text as the platform counts it: text fields index characters (code points), while strings
// travel as UTF-8 bytes. A byte that does not start a valid sequence counts as one character, U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// The characters of UTF-8 bytes; each invalid byte becomes U+FFFD.
std::u32string decodeUtf8(std::string_view bytes);
/// UTF-8 bytes of characters; values that are no character become U+FFFD.
std::string encodeUtf8(std::u32string_view characters);
/// How many characters decodeUtf8 finds in the first byteCount bytes (clamped to the text).
int utf8CharacterCount(std::string_view bytes, std::size_t byteCount = std::string_view::npos);

} // namespace platform
