// Key codes: the numbers Input records for the keyboard's keys and that callers pass to its queries and
// named controls. Letters and digits carry their upper-case character code, function keys start at 112,
// keypad digits at 96; the platform delivers these codes directly. nameOfKey gives a code a display name.
#pragma once

#include <string>

namespace quarrow {

/// The key codes as compile-time constants, and their display names.
class Key {
public:
    Key() = delete;

    static constexpr int ANY = -1; ///< no key: as a query argument, any negative code means any key

    static constexpr int LEFT = 37;                  ///< left arrow
    static constexpr int UP = 38;                    ///< up arrow
    static constexpr int RIGHT = 39;                 ///< right arrow
    static constexpr int DOWN = 40;                  ///< down arrow
    static constexpr int ENTER = 13;                 ///< return / enter
    static constexpr int COMMAND = 15;               ///< the command (system) key
    static constexpr int CONTROL = 17;               ///< either control key
    static constexpr int SPACE = 32;                 ///< space bar
    static constexpr int SHIFT = 16;                 ///< either shift key
    static constexpr int BACKSPACE = 8;              ///< backspace
    static constexpr int CAPS_LOCK = 20;             ///< caps lock
    static constexpr int DELETE = 46;                ///< delete
    static constexpr int END = 35;                   ///< end
    static constexpr int ESCAPE = 27;                ///< escape
    static constexpr int HOME = 36;                  ///< home
    static constexpr int INSERT = 45;                ///< insert
    static constexpr int TAB = 9;                    ///< tab
    static constexpr int PAGE_DOWN = 34;             ///< page down
    static constexpr int PAGE_UP = 33;               ///< page up
    static constexpr int LEFT_SQUARE_BRACKET = 219;  ///< [ and {
    static constexpr int RIGHT_SQUARE_BRACKET = 221; ///< ] and }
    static constexpr int TILDE = 192;                ///< ` and ~

    static constexpr int A = 65; ///< letter A
    static constexpr int B = 66; ///< letter B
    static constexpr int C = 67; ///< letter C
    static constexpr int D = 68; ///< letter D
    static constexpr int E = 69; ///< letter E
    static constexpr int F = 70; ///< letter F
    static constexpr int G = 71; ///< letter G
    static constexpr int H = 72; ///< letter H
    static constexpr int I = 73; ///< letter I
    static constexpr int J = 74; ///< letter J
    static constexpr int K = 75; ///< letter K
    static constexpr int L = 76; ///< letter L
    static constexpr int M = 77; ///< letter M
    static constexpr int N = 78; ///< letter N
    static constexpr int O = 79; ///< letter O
    static constexpr int P = 80; ///< letter P
    static constexpr int Q = 81; ///< letter Q
    static constexpr int R = 82; ///< letter R
    static constexpr int S = 83; ///< letter S
    static constexpr int T = 84; ///< letter T
    static constexpr int U = 85; ///< letter U
    static constexpr int V = 86; ///< letter V
    static constexpr int W = 87; ///< letter W
    static constexpr int X = 88; ///< letter X
    static constexpr int Y = 89; ///< letter Y
    static constexpr int Z = 90; ///< letter Z

    static constexpr int F1 = 112;  ///< function key 1
    static constexpr int F2 = 113;  ///< function key 2
    static constexpr int F3 = 114;  ///< function key 3
    static constexpr int F4 = 115;  ///< function key 4
    static constexpr int F5 = 116;  ///< function key 5
    static constexpr int F6 = 117;  ///< function key 6
    static constexpr int F7 = 118;  ///< function key 7
    static constexpr int F8 = 119;  ///< function key 8
    static constexpr int F9 = 120;  ///< function key 9
    static constexpr int F10 = 121; ///< function key 10
    static constexpr int F11 = 122; ///< function key 11
    static constexpr int F12 = 123; ///< function key 12
    static constexpr int F13 = 124; ///< function key 13
    static constexpr int F14 = 125; ///< function key 14
    static constexpr int F15 = 126; ///< function key 15

    static constexpr int DIGIT_0 = 48; ///< digit row 0
    static constexpr int DIGIT_1 = 49; ///< digit row 1
    static constexpr int DIGIT_2 = 50; ///< digit row 2
    static constexpr int DIGIT_3 = 51; ///< digit row 3
    static constexpr int DIGIT_4 = 52; ///< digit row 4
    static constexpr int DIGIT_5 = 53; ///< digit row 5
    static constexpr int DIGIT_6 = 54; ///< digit row 6
    static constexpr int DIGIT_7 = 55; ///< digit row 7
    static constexpr int DIGIT_8 = 56; ///< digit row 8
    static constexpr int DIGIT_9 = 57; ///< digit row 9

    static constexpr int NUMPAD_0 = 96;  ///< keypad 0
    static constexpr int NUMPAD_1 = 97;  ///< keypad 1
    static constexpr int NUMPAD_2 = 98;  ///< keypad 2
    static constexpr int NUMPAD_3 = 99;  ///< keypad 3
    static constexpr int NUMPAD_4 = 100; ///< keypad 4
    static constexpr int NUMPAD_5 = 101; ///< keypad 5
    static constexpr int NUMPAD_6 = 102; ///< keypad 6
    static constexpr int NUMPAD_7 = 103; ///< keypad 7
    static constexpr int NUMPAD_8 = 104; ///< keypad 8
    static constexpr int NUMPAD_9 = 105; ///< keypad 9

    static constexpr int NUMPAD_ADD = 107;      ///< keypad +
    static constexpr int NUMPAD_DECIMAL = 110;  ///< keypad decimal point
    static constexpr int NUMPAD_DIVIDE = 111;   ///< keypad /
    static constexpr int NUMPAD_ENTER = 108;    ///< keypad enter
    static constexpr int NUMPAD_MULTIPLY = 106; ///< keypad *
    static constexpr int NUMPAD_SUBTRACT = 109; ///< keypad -

    /// The display name of a key code: "A", "F1", "NUMPAD 4", "CAPS LOCK" …; -1 and other negative codes
    /// give "", any other code the character it stands for (UTF-8), or "" when it stands for none.
    static std::string nameOfKey(int code);
};

} // namespace quarrow
