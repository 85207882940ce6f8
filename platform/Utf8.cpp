/*
 * Converts between UTF-8 bytes and code points. decodeOne is the single decoding step shared by
 * decodeUtf8 and utf8CharacterCount, so both agree on where characters begin. A malformed sequence
 * consumes only its first byte and yields U+FFFD, so decoding resumes at the next byte.
 */
#include "platform/Utf8.h"

#include <algorithm>

namespace platform {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Decodes the sequence at bytes[i]; returns its length in bytes and the character.
std::size_t decodeOne(std::string_view bytes, std::size_t i, char32_t& out) {
    // Bytes are read as unsigned so that comparisons such as < 0x80 hold for high bytes.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) {
        out = lead;
        return 1;
    }
    std::size_t length;
    char32_t value;
    char32_t minimum;
    // The high bits of the lead byte give the length and its remaining bits start the value; e.g.
    // 0xC3 gives length 2 and value 3.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        out = REPLACEMENT;
        return 1;
    }
    // A sequence cut off by the end of the text yields one replacement for its lead byte.
    if (i + length > bytes.size()) {
        out = REPLACEMENT;
        return 1;
    }
    for (std::size_t k = 1; k < length; ++k) {
        unsigned char c = byte(i + k);
        // On failure only the lead byte is consumed, so the offending byte is decoded again as a
        // new lead.
        if ((c & 0xC0) != 0x80) {
            out = REPLACEMENT;
            return 1;
        }
        // For example, 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9.
        value = (value << 6) | (c & 0x3F);
    }
    // Refuses overlong forms (such as 0xC0 0x80 for zero, below the minimum of 0x80), values past
    // U+10FFFF and surrogates.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        out = REPLACEMENT;
        return 1;
    }
    out = value;
    return length;
}

} // namespace

std::u32string decodeUtf8(std::string_view bytes) {
    std::u32string out;
    // The byte count is an upper bound, since each byte yields at most one character.
    out.reserve(bytes.size());
    char32_t c;
    for (std::size_t i = 0; i < bytes.size();) {
        i += decodeOne(bytes, i, c);
        out.push_back(c);
    }
    return out;
}

std::string encodeUtf8(std::u32string_view characters) {
    std::string out;
    out.reserve(characters.size());
    for (char32_t c : characters) {
        // The value is replaced before encoding, so it takes the three-byte branch.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = REPLACEMENT;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

int utf8CharacterCount(std::string_view bytes, std::size_t byteCount) {
    std::size_t end = std::min(byteCount, bytes.size());
    int count = 0;
    char32_t c;
    // The loop stops at the first sequence starting at or past the end; a sequence that starts
    // before byteCount but runs past it still counts once.
    for (std::size_t i = 0; i < end; i += decodeOne(bytes, i, c))
        ++count;
    return count;
}

} // namespace platform
