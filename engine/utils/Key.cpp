/*
 * Turns key codes into display names. nameOfKey tries the letter, function-key and keypad ranges
 * by arithmetic, then a fixed table of named keys, and finally treats the code as a Unicode code
 * point encoded as UTF-8.
 */
#include "engine/utils/Key.h"

namespace quarrow {

namespace {

// Names the keys that no range covers; any other code gives nullptr, which sends nameOfKey on to
// characterOf.
const char* fixedName(int code) {
    switch (code) {
    case 8:
        return "BACKSPACE";
    case 9:
        return "TAB";
    case 13:
        return "ENTER";
    case 16:
        return "SHIFT";
    case 17:
        return "CONTROL";
    case 20:
        return "CAPS LOCK";
    case 27:
        return "ESCAPE";
    case 32:
        return "SPACE";
    case 33:
        return "PAGE UP";
    case 34:
        return "PAGE DOWN";
    case 35:
        return "END";
    case 36:
        return "HOME";
    case 37:
        return "LEFT";
    case 38:
        return "UP";
    case 39:
        return "RIGHT";
    case 40:
        return "DOWN";
    case 45:
        return "INSERT";
    case 46:
        return "DELETE";
    case 106:
        return "NUMPAD MULTIPLY";
    case 107:
        return "NUMPAD ADD";
    case 108:
        return "NUMPAD ENTER";
    case 109:
        return "NUMPAD SUBTRACT";
    case 110:
        return "NUMPAD DECIMAL";
    case 111:
        return "NUMPAD DIVIDE";
    case 192:
        return "~";
    case 219:
        return "{";
    case 221:
        return "}";
    default:
        return nullptr;
    }
}

// The character of a code point as UTF-8; "" for negative codes, surrogates and values beyond Unicode,
// which stand for no character.
std::string characterOf(int code) {
    // Rejects what UTF-8 cannot encode, so a negative code other than -1, such as -5, also names
    // as empty.
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return "";
    auto byte = [](int v) { return static_cast<char>(static_cast<unsigned char>(v)); };
    std::string out;
    // Chooses one to four bytes by range: 233 is below 0x800, so it gives 0xC3 (0xC0 | 233 >> 6 =
    // 3) and 0xA9 (0x80 | 233 & 0x3F = 41).
    if (code < 0x80) {
        out += byte(code);
    } else if (code < 0x800) {
        out += byte(0xC0 | (code >> 6));
        out += byte(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += byte(0xE0 | (code >> 12));
        out += byte(0x80 | ((code >> 6) & 0x3F));
        out += byte(0x80 | (code & 0x3F));
    } else {
        // Codes from 0x10000 up to 0x10FFFF take four bytes; the first keeps the top three bits.
        out += byte(0xF0 | (code >> 18));
        out += byte(0x80 | ((code >> 12) & 0x3F));
        out += byte(0x80 | ((code >> 6) & 0x3F));
        out += byte(0x80 | (code & 0x3F));
    }
    return out;
}

} // namespace

std::string Key::nameOfKey(int code) {
    if (code == ANY) return "";
    // Letter codes equal their upper-case character code, so 65 becomes "A" directly.
    if (code >= A && code <= Z) return std::string(1, static_cast<char>(code));
    // F1 is 112, so subtracting 111 numbers them from 1: 126 gives "F15".
    if (code >= F1 && code <= F15) return "F" + std::to_string(code - 111);
    if (code >= NUMPAD_0 && code <= NUMPAD_9) return "NUMPAD " + std::to_string(code - NUMPAD_0);
    if (const char* name = fixedName(code)) return name;
    // Digit-row codes 48 to 57 fall in no range or table entry and reach characterOf, which gives
    // "0" to "9".
    return characterOf(code);
}

} // namespace quarrow
