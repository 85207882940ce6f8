// Key codes: the constants callers compile against, and the display name of every kind of code.
#include "engine/utils/Key.h"

#include <gtest/gtest.h>

#include <string>

using quarrow::Key;

namespace {

// Each constant is compared with the code it must hold; Key::ANY is -1, below every real key code.
TEST(Key, ConstantsHoldTheirCodes) {
    struct Case {
        int constant;
        int code;
    };
    const Case cases[] = {
        {Key::ANY, -1},
        {Key::LEFT, 37},
        {Key::UP, 38},
        {Key::RIGHT, 39},
        {Key::DOWN, 40},
        {Key::ENTER, 13},
        {Key::COMMAND, 15},
        {Key::CONTROL, 17},
        {Key::SPACE, 32},
        {Key::SHIFT, 16},
        {Key::BACKSPACE, 8},
        {Key::CAPS_LOCK, 20},
        {Key::DELETE, 46},
        {Key::END, 35},
        {Key::ESCAPE, 27},
        {Key::HOME, 36},
        {Key::INSERT, 45},
        {Key::TAB, 9},
        {Key::PAGE_DOWN, 34},
        {Key::PAGE_UP, 33},
        {Key::LEFT_SQUARE_BRACKET, 219},
        {Key::TILDE, 192},
        {Key::RIGHT_SQUARE_BRACKET, 221},
        {Key::A, 65},
        {Key::I, 73},
        {Key::P, 80},
        {Key::Z, 90},
        {Key::F1, 112},
        {Key::F12, 123},
        {Key::F13, 124},
        {Key::F15, 126},
        {Key::DIGIT_0, 48},
        {Key::DIGIT_9, 57},
        {Key::NUMPAD_0, 96},
        {Key::NUMPAD_9, 105},
        {Key::NUMPAD_ADD, 107},
        {Key::NUMPAD_DECIMAL, 110},
        {Key::NUMPAD_DIVIDE, 111},
        {Key::NUMPAD_ENTER, 108},
        {Key::NUMPAD_MULTIPLY, 106},
        {Key::NUMPAD_SUBTRACT, 109},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.constant, c.code);
}

// Named keys give their names with spaces between words, and 192, 219 and 221 give single
// punctuation marks rather than the characters of those codes; every other code gives its
// character encoded as UTF-8. Negative codes, a surrogate such as 0xD800 and anything past
// 0x10FFFF give the empty string.
TEST(Key, NameOfKey) {
    struct Case {
        int code;
        std::string name;
    };
    const Case cases[] = {
        {-1, ""},
        {65, "A"},
        {90, "Z"},
        {112, "F1"},
        {123, "F12"},
        {126, "F15"},
        {96, "NUMPAD 0"},
        {100, "NUMPAD 4"},
        {105, "NUMPAD 9"},
        {8, "BACKSPACE"},
        {13, "ENTER"},
        {20, "CAPS LOCK"},
        {33, "PAGE UP"},
        {34, "PAGE DOWN"},
        {37, "LEFT"},
        {46, "DELETE"},
        {106, "NUMPAD MULTIPLY"},
        {108, "NUMPAD ENTER"},
        {111, "NUMPAD DIVIDE"},
        {192, "~"},
        {219, "{"},
        {221, "}"},
        // Any other code is the character it stands for.
        {48, "0"},
        {53, "5"},
        {64, "@"},
        {186, "\xC2\xBA"}, // º: beyond ASCII, as UTF-8
        {300, "\xC4\xAC"}, // Ĭ
        {0x20AC, "\xE2\x82\xAC"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {15, std::string(1, '\x0F')}, // COMMAND has no name of its own
        // Codes that stand for no character.
        {-2, ""},
        {-2147483647 - 1, ""},
        {0xD800, ""},
        {0x110000, ""},
        {2147483647, ""},
    };
    // The code goes in the message because many cases expect the same empty string.
    for (const Case& c : cases)
        EXPECT_EQ(Key::nameOfKey(c.code), c.name) << "code " << c.code;
}

} // namespace
