// Input: keys held, pressed and released by code, for any key and through named controls; the key-code
// correction table; the typed text; the three mouse buttons and the wheel; and the whole path from the
// platform's keys and clicks through the engine's frame, where the game reads them.
#include "EngineReading.h"
#include "EngineTestSupport.h"

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/utils/Input.h"
#include "engine/utils/Key.h"
#include "platform/Headless.h"
#include "platform/KeyMap.h"
#include "platform/Stage.h"

#include <sstream>
#include <string>
#include <vector>

using namespace quarrow;
using namespace enginetest;

namespace {

// The character code our platform sends with a key code: lower-case letter, digit or space, else none.
int charCodeOf(int keyCode) {
    // Adding 32 turns a capital's code into its lower-case character, as Key::A is 65 and 65 + 32
    // = 97. Digits and space send their own code.
    if (keyCode >= Key::A && keyCode <= Key::Z) return keyCode + 32;
    if ((keyCode >= Key::DIGIT_0 && keyCode <= Key::DIGIT_9) || keyCode == Key::SPACE) return keyCode;
    return 0;
}

/// Input enabled on a fresh headless stage; events are dispatched on the stage as the platform would.
class InputTest : public CleanEngineState {
protected:
    void SetUp() override {
        CleanEngineState::SetUp();
        restart();
    }

    /// A new stage with input freshly enabled on it (listeners stay with the stage they were put on).
    static void restart() {
        // Input::reset comes first. QRW::stage must point at the new stage before enable, which
        // registers its listeners on QRW::stage and registers nothing while it is null.
        Input::reset();
        platform::Headless::start(320, 568, nullptr);
        QRW::stage = platform::Lib::stage();
        Input::enable();
    }
    static void key(const char* type, int keyCode, int charCode, bool shift = false) {
        // Events go to the stage as the platform would send them, so Input's own listeners decode
        // them.
        platform::KeyboardEvent event(type);
        event.keyCode = keyCode;
        event.charCode = charCode;
        event.shiftKey = shift;
        platform::Lib::stage()->dispatchEvent(event);
    }
    static void down(int keyCode, bool shift = false) {
        // Each down carries the character code from charCodeOf, so letters, digits and space also
        // type into keyString.
        key(platform::KeyboardEvent::KEY_DOWN, keyCode, charCodeOf(keyCode), shift);
    }
    static void up(int keyCode) { key(platform::KeyboardEvent::KEY_UP, keyCode, charCodeOf(keyCode)); }
    static void mouse(const char* type, int delta = 0) {
        platform::MouseEvent event(type);
        event.delta = delta;
        platform::Lib::stage()->dispatchEvent(event);
    }

    /// Runs a script of "D<code>" (key down; again while held is a repeat), "U<code>" (key up) and "S"
    /// (the end of a step: Input::update).
    static void run(const std::string& script) {
        // Tokens are split on whitespace; any token other than S, D or U fails the test with its
        // text.
        std::istringstream in(script);
        std::string token;
        while (in >> token) {
            if (token == "S")
                Input::update();
            else if (token[0] == 'D')
                down(std::stoi(token.substr(1)));
            else if (token[0] == 'U')
                up(std::stoi(token.substr(1)));
            else
                FAIL() << "bad token " << token;
        }
    }
};

TEST_F(InputTest, KeySequencesGiveHeldPressedAndReleased) {
    struct Case {
        const char* script;
        InputType query;
        bool check, pressed, released;
    };
    // Each case gives a script, the key or control asked about, and the expected check, pressed
    // and released. A down and an up within one step are both seen, with nothing held afterwards.
    // A repeated down while held adds no press and is counted once in the held total, so one up
    // frees it. pressed and released keep only the current step's keys.
    const Case cases[] = {
        // A key code.
        {"D65", 65, true, true, false},
        {"D65 S", 65, true, false, false},
        {"D65 S D65", 65, true, false, false}, // an auto-repeat is no new press
        {"D65 D65 S", 65, true, false, false},
        {"D65 U65", 65, false, true, true}, // both within one step
        {"D65 S U65", 65, false, false, true},
        {"D65 U65 S", 65, false, false, false},
        {"D65 S U65 S D65", 65, true, true, false}, // pressed again after a release
        {"U65", 65, false, false, false},           // an up without its down is ignored
        {"D66", 65, false, false, false},
        {"D65 D66 S D67", 65, true, false, false}, // an earlier step's press is gone from the list
        {"D65 D66 D67 S D68", 67, true, false, false},
        {"D65 D66 S U66", 65, true, false, false},
        // Any key.
        {"", Key::ANY, false, false, false},
        {"D65", Key::ANY, true, true, false},
        {"D65 S", Key::ANY, true, false, false},
        {"D65 D65 U65", Key::ANY, false, true, true}, // a repeat is counted once, so one up frees it
        {"D65 D66 U65", Key::ANY, true, true, true},
        {"D65 S U65", Key::ANY, false, false, true},
        {"D65 S U65 S", Key::ANY, false, false, false},
        {"U65", Key::ANY, false, false, false},
        {"D65", -7, true, true, false}, // every negative code means any key
        // Named controls.
        {"D38", "jump", true, true, false},
        {"D32 S", "jump", true, false, false},
        {"D32 S U32", "jump", false, false, true},
        {"D32 D38 U32", "jump", true, true, true},
        {"D65", "jump", false, false, false},
        {"D70", "anything", true, true, false}, // a control holding -1 answers for any key
        {"D70 S U70", "anything", false, false, true},
        {"D65", "nothing", false, false, false},
        {"D65", "undefined", false, false, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh stage and defines the same controls. jump is space or up,
        // anything is Z or any key, and nothing has no key; "undefined" is never defined and
        // answers false.
        restart();
        Input::define("jump", {Key::SPACE, Key::UP});
        Input::define("anything", {Key::Z, Key::ANY});
        Input::define("nothing", {});
        run(c.script);
        // Labels a failure with the script and with the query, by name or by code.
        std::string what = std::string("\"") + c.script + "\" asking " +
                           (c.query.isName() ? c.query.name() : std::to_string(c.query.code()));
        EXPECT_EQ(Input::check(c.query), c.check) << what;
        EXPECT_EQ(Input::pressed(c.query), c.pressed) << what;
        EXPECT_EQ(Input::released(c.query), c.released) << what;
    }
}

TEST_F(InputTest, DefiningAControlAgainReplacesItsKeys) {
    // A second define replaces the key list, so X no longer counts as fire once C is defined.
    Input::define("fire", {Key::X});
    Input::define("fire", {Key::C});
    down(Key::X);
    EXPECT_FALSE(Input::check("fire"));
    down(Key::C);
    EXPECT_TRUE(Input::check(std::string("fire")));
    // A control name is the left alternative and a key code the right one, at index 1 of the type.
    EXPECT_TRUE(Input::pressed(InputType::fromLeft("fire")));
    EXPECT_TRUE(Input::pressed(InputType::fromRight(Key::C)));
    EXPECT_EQ(InputType(Key::C).get_type().index(), 1);
}

TEST_F(InputTest, LastKeyFollowsEveryDownIncludingRepeats) {
    run("D65 D66 S U66 D65");
    // Each down, repeat or not, writes lastKey: the last down here is a repeat of 65, which is
    // still held.
    EXPECT_EQ(Input::lastKey, 65) << "a repeat of a held key rewrites it";
    run("U65 S");
    EXPECT_EQ(Input::lastKey, 65) << "ups and steps leave it";
}

TEST_F(InputTest, CorrectionTable) {
    struct Case {
        int charCode, keyCode, code;
    };
    // Input::keyCode maps a character and key code pair to the engine's code. With character 0,
    // the codes 64 to 73 become named keys and 69 becomes −1. The same key codes with a digit's
    // character become keypad digits, so the pair matters, not the key code alone.
    const Case cases[] = {
        {0, 64, Key::INSERT},
        {0, 65, Key::END},
        {0, 66, Key::DOWN},
        {0, 67, Key::PAGE_DOWN},
        {0, 68, Key::LEFT},
        {0, 69, -1},
        {0, 70, Key::RIGHT},
        {0, 71, Key::HOME},
        {0, 72, Key::UP},
        {0, 73, Key::PAGE_UP},
        {0, 266, Key::DELETE},
        {123, 222, Key::LEFT_SQUARE_BRACKET},
        {125, 187, Key::RIGHT_SQUARE_BRACKET},
        {126, 233, Key::TILDE},
        {0, 80, Key::F1},
        {0, 85, Key::F6},
        {0, 90, Key::F11},
        {48, 224, Key::DIGIT_0},
        {49, 38, Key::DIGIT_1},
        {50, 233, Key::DIGIT_2},
        {51, 34, Key::DIGIT_3},
        {52, 222, Key::DIGIT_4},
        {53, 40, Key::DIGIT_5},
        {54, 189, Key::DIGIT_6},
        {55, 232, Key::DIGIT_7},
        {56, 95, Key::DIGIT_8},
        {57, 231, Key::DIGIT_9},
        {48, 64, Key::NUMPAD_0},
        {49, 65, Key::NUMPAD_1},
        {53, 69, Key::NUMPAD_5},
        {57, 73, Key::NUMPAD_9},
        {42, 268, Key::NUMPAD_MULTIPLY},
        {43, 270, Key::NUMPAD_ADD},
        {45, 269, Key::NUMPAD_SUBTRACT},
        {46, 266, Key::NUMPAD_DECIMAL},
        {44, 266, Key::NUMPAD_DECIMAL},
        {47, 267, Key::NUMPAD_DIVIDE},
        // Pairs outside the table keep their key code.
        {97, 65, Key::A},
        {0, 37, Key::LEFT},
        {0, 112, Key::F1},
        {0, 74, 74},
        {0, 79, 79},
        {49, 49, 49},
        {58, 74, 74},
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        platform::KeyboardEvent event(platform::KeyboardEvent::KEY_DOWN);
        event.charCode = c.charCode;
        event.keyCode = c.keyCode;
        // The failure message names the pair as charCode_keyCode.
        EXPECT_EQ(Input::keyCode(event), c.code) << c.charCode << "_" << c.keyCode;
    }
}

TEST_F(InputTest, AnIgnoredKeyChangesNothingAtAll) {
    run("D65 S");
    Input::keyString = "ab";
    // Key code 69 with no character corrects to −1, and such a key is ignored outright. lastKey
    // stays 65, keyString is untouched, and nothing is pressed or held.
    key(platform::KeyboardEvent::KEY_DOWN, 69, 0);
    EXPECT_EQ(Input::lastKey, Key::A);
    EXPECT_EQ(Input::keyString, "ab");
    EXPECT_FALSE(Input::pressed(Key::ANY));
    EXPECT_FALSE(Input::check(Key::E));
    EXPECT_FALSE(Input::check(Key::END));
    // Its up is ignored too, so A is still held and the released list stays empty.
    key(platform::KeyboardEvent::KEY_UP, 69, 0);
    EXPECT_FALSE(Input::released(Key::ANY));
    EXPECT_TRUE(Input::check(Key::A));
    up(Key::A);
    EXPECT_FALSE(Input::check(Key::ANY)) << "the held count is back at 0";
}

// Every key our platform maps gives the same corrected code on its down and its up, so none is misread
// by the correction table or left held for ever.
TEST_F(InputTest, ThePlatformsKeysPassTheCorrectionUnchanged) {
    struct Spot {
        std::int32_t sdlKey; // SDL's key code: the character, or the scancode with bit 30 set
        int keyCode, charCode;
    };
    // Bit 30 marks an SDL key code as a scancode rather than a character.
    const std::int32_t scancode = 1 << 30;
    const Spot spots[] = {
        {'a', Key::A, 'a'},
        {'z', Key::Z, 'z'},
        {'7', Key::DIGIT_7, '7'},
        {' ', Key::SPACE, ' '},
        {'\r', Key::ENTER, 13},
        {'\b', Key::BACKSPACE, 8},
        {'[', Key::LEFT_SQUARE_BRACKET, '['},
        {'`', Key::TILDE, '`'},
        {scancode | 57, Key::CAPS_LOCK, 0},
        {scancode | 58, Key::F1, 0},
        {scancode | 69, Key::F12, 0},
        {scancode | 104, Key::F13, 0},
        {scancode | 80, Key::LEFT, 0},
        {scancode | 82, Key::UP, 0},
        {scancode | 88, Key::NUMPAD_ENTER, 13},
        {scancode | 89, Key::NUMPAD_1, '1'},
        {scancode | 98, Key::NUMPAD_0, '0'},
        {scancode | 227, Key::COMMAND, 0},
    };
    for (const Spot& s : spots) {
        // Characters map to their key with the same character code. Scancode keys map to named
        // keys, with a character only where the key types one, as with the keypad's Enter and
        // digits.
        EXPECT_EQ(platform::keyCodeFromSdl(s.sdlKey), s.keyCode) << s.sdlKey;
        EXPECT_EQ(platform::charCodeFromSdl(s.sdlKey), s.charCode) << s.sdlKey;
    }

    // Every SDL key code there is: the characters, and the scancodes with bit 30 set.
    int mapped = 0;
    // For each SDL code, an unmapped key must type nothing. A mapped one must pass the correction
    // table unchanged, must type a character when it is a letter, digit or space, and must be free
    // again after a down and an up.
    auto pass = [&](std::int32_t sdlKey) {
        int keyCode = platform::keyCodeFromSdl(sdlKey);
        int charCode = platform::charCodeFromSdl(sdlKey);
        if (keyCode == 0) {
            EXPECT_EQ(charCode, 0) << "a key that types a character has a code: " << sdlKey;
            return;
        }
        ++mapped;
        bool typesText = (keyCode >= Key::A && keyCode <= Key::Z) ||
                         (keyCode >= Key::DIGIT_0 && keyCode <= Key::DIGIT_9) || keyCode == Key::SPACE;
        if (typesText) {
            EXPECT_NE(charCode, 0) << sdlKey;
        }
        platform::KeyboardEvent event(platform::KeyboardEvent::KEY_DOWN);
        event.keyCode = keyCode;
        event.charCode = charCode;
        EXPECT_EQ(Input::keyCode(event), keyCode) << "SDL key " << sdlKey << " is corrected";
        // A down with shift followed by an up must bring the held count back to 0. A key read as a
        // different code on its up would stay held.
        key(platform::KeyboardEvent::KEY_DOWN, keyCode, charCode, true);
        key(platform::KeyboardEvent::KEY_UP, keyCode, charCode);
        EXPECT_FALSE(Input::check(Key::ANY)) << "SDL key " << sdlKey << " stays held";
    };
    // Every code point below 0x110000 and the first 512 scancodes are tried.
    for (std::int32_t k = 0; k < 0x110000; ++k)
        pass(k);
    for (std::int32_t k = 0; k < 512; ++k)
        pass(scancode | k);
    // The count makes sure the loop did not pass only because no key was mapped.
    EXPECT_GT(mapped, 100);
}

TEST_F(InputTest, KeyString) {
    struct Case {
        const char* what;
        std::string before;
        std::vector<int> held; // keys already down
        int code;
        bool shift;
        std::string after;
    };
    const std::string hundred(100, 'x');
    const std::string hundredOne(101, 'x');
    // Caps lock held turns a letter to upper case, and shift with caps lock turns it back. Keypad
    // digits add nothing, though they carry a character. The string grows to 101 characters; a
    // character typed at 101 drops the first, so it stays at 101.
    const Case cases[] = {
        {"A alone", "", {}, Key::A, false, "a"},
        {"A with shift", "", {}, Key::A, true, "A"},
        {"A with the caps-lock key held", "", {Key::CAPS_LOCK}, Key::A, false, "A"},
        {"A with shift and the caps-lock key held", "", {Key::CAPS_LOCK}, Key::A, true, "a"},
        {"a digit has no case", "q", {}, Key::DIGIT_5, true, "q5"},
        {"space", "q", {}, Key::SPACE, false, "q "},
        {"other keys add nothing", "q", {}, Key::LEFT, false, "q"},
        {"keypad digits add nothing", "q", {}, Key::NUMPAD_1, false, "q"},
        {"backspace", "abc", {}, Key::BACKSPACE, false, "ab"},
        {"backspace on empty", "", {}, Key::BACKSPACE, false, ""},
        {"100 characters grow to 101", hundred, {}, Key::B, false, hundred + "b"},
        {"101 characters lose the first", "y" + hundred, {}, Key::B, false, hundred + "b"},
        {"101 characters, backspace", hundredOne, {}, Key::BACKSPACE, false, hundred},
    };
    for (const Case& c : cases) {
        restart();
        // The held keys go down before keyString is set, so anything they typed is overwritten and
        // only the tested key shows.
        for (int k : c.held)
            down(k);
        Input::keyString = c.before;
        down(c.code, c.shift);
        EXPECT_EQ(Input::keyString, c.after) << c.what;
    }
}

TEST_F(InputTest, KeyStringGainsACharacterPerRepeat) {
    // Each down while K is held is a repeat and types another k. K still reads as pressed, since
    // the repeats are no new press.
    down(Key::K);
    down(Key::K);
    down(Key::K);
    EXPECT_EQ(Input::keyString, "kkk");
    EXPECT_TRUE(Input::pressed(Key::K));
    up(Key::K);
    EXPECT_EQ(Input::keyString, "kkk") << "an up types nothing";
}

TEST_F(InputTest, MouseButtons) {
    struct Button {
        const char* down;
        const char* up;
        bool* isDown;
        bool* isUp;
        bool* pressed;
        bool* released;
    };
    const Button buttons[] = {
        {"mouseDown", "mouseUp", &Input::mouseDown, &Input::mouseUp, &Input::mousePressed,
         &Input::mouseReleased},
        {"middleMouseDown", "middleMouseUp", &Input::middleMouseDown, &Input::middleMouseUp,
         &Input::middleMousePressed, &Input::middleMouseReleased},
        {"rightMouseDown", "rightMouseUp", &Input::rightMouseDown, &Input::rightMouseUp,
         &Input::rightMousePressed, &Input::rightMouseReleased},
    };
    // Four letters for the flags, in order: down, up, pressed, released, with - for each that is
    // off.
    auto flags = [](const Button& b) {
        return std::string(*b.isDown ? "D" : "-") + (*b.isUp ? "U" : "-") + (*b.pressed ? "P" : "-") +
               (*b.released ? "R" : "-");
    };
    for (const Button& b : buttons) {
        restart();
        EXPECT_EQ(flags(b), "----") << b.down;
        mouse(b.down);
        mouse(b.up);
        EXPECT_EQ(flags(b), "-UPR") << b.down << ": a click within one step is seen as both";
        Input::update();
        EXPECT_EQ(flags(b), "-U--") << b.down << ": the step's flags go, the up stays";
        mouse(b.down);
        EXPECT_EQ(flags(b), "D-P-") << b.down;
        Input::update();
        mouse(b.down);
        EXPECT_EQ(flags(b), "D---") << b.down << ": a second down without an up is ignored";
        mouse(b.up);
        Input::update();
        mouse(b.up);
        EXPECT_EQ(flags(b), "-U-R") << b.down << ": an up without a down still counts";
    }
    EXPECT_FALSE(Input::mouseDown || Input::mouseUp) << "each button keeps its own flags";
}

TEST_F(InputTest, TheWheelDeltaIsReadOnce) {
    EXPECT_EQ(Input::get_mouseWheelDelta(), 0);
    // Two movements in one step leave only the last delta, −2, not their sum of 1.
    mouse("mouseWheel", 3);
    mouse("mouseWheel", -2);
    Input::update();
    EXPECT_TRUE(Input::mouseWheel) << "an unread movement outlasts the step";
    // Reading the delta clears mouseWheel, and a second read gives 0.
    EXPECT_EQ(Input::get_mouseWheelDelta(), -2) << "the last movement";
    EXPECT_FALSE(Input::mouseWheel);
    EXPECT_EQ(Input::get_mouseWheelDelta(), 0);
}

TEST_F(InputTest, EnableRegistersOnceAheadOfOrdinaryListeners) {
    Input::reset();
    platform::Headless::start(320, 568, nullptr);
    QRW::stage = platform::Lib::stage();
    bool heldWhenHeard = false;
    // This listener is added before Input's and with the default priority, yet it sees A held, so
    // Input's listener runs first.
    QRW::stage->addEventListener(platform::KeyboardEvent::KEY_DOWN,
                                 [&](platform::Event&) { heldWhenHeard = Input::check(Key::A); });
    // With QRW::stage null, enable registers nothing, and the down below types nothing.
    QRW::stage = nullptr;
    Input::enable();
    down(Key::A);
    EXPECT_EQ(Input::keyString, "") << "without a stage nothing is registered";
    QRW::stage = platform::Lib::stage();
    Input::enable();
    Input::enable();
    down(Key::B);
    EXPECT_EQ(Input::keyString, "b") << "a second enable registers nothing more";
    EXPECT_FALSE(Input::multiTouchSupported);
    down(Key::A);
    EXPECT_TRUE(heldWhenHeard) << "Input hears keys before listeners of the default priority";
    // A plain Event with the key-down type is not a KeyboardEvent, so Input passes it over and
    // keyString stays "ba".
    platform::Event plain(platform::KeyboardEvent::KEY_DOWN);
    QRW::stage->dispatchEvent(plain);
    EXPECT_EQ(Input::keyString, "ba") << "an event of the wrong class is passed over";
}

// The whole path: the platform's input between two frames, read by the scene during the frame.
class InputInTheEngine : public EngineReading {
protected:
    void SetUp() override {
        EngineReading::SetUp();
        // A 320 by 568 headless window, the size the mouse-scaling test below divides by.
        platform::Headless::start(320, 568, nullptr);
        // What the game would read of the mouse and of key A.
        startReading([] {
            std::string s;
            s += Input::mousePressed ? "P" : "-";
            s += Input::mouseReleased ? "R" : "-";
            s += Input::mouseDown ? "D" : "-";
            s += Input::pressed(Key::A) ? "a" : "-";
            s += Input::released(Key::A) ? "r" : "-";
            s += Input::check(Key::ANY) ? "h" : "-";
            return s;
        });
    }
};

TEST_F(InputInTheEngine, AClickBetweenFramesIsSeenForOneStep) {
    platform::Headless::click(100, 50);
    platform::Headless::step(2);
    // The click at (100, 50) falls between frames, so the first step sees it both pressed and
    // released and the second sees nothing.
    EXPECT_EQ(scene->seen, (std::vector<std::string>{"PR----", "------"}));
}

TEST_F(InputInTheEngine, KeysAndButtonsHeldWhenFocusIsLostAreReleased) {
    platform::Headless::keyDown(Key::A, 'a');
    platform::Headless::mouseDown(10, 10);
    platform::Headless::step();
    // Losing focus releases what was held: the second frame shows the mouse and A released with
    // nothing held. A click after focus returns then reads as a fresh press.
    platform::Headless::focus(false);
    platform::Headless::step();
    platform::Headless::focus(true);
    platform::Headless::mouseDown(10, 10);
    platform::Headless::step();
    EXPECT_EQ(scene->seen, (std::vector<std::string>{"P-Da-h", "-R--r-", "P-D---"}))
        << "the next click after the focus came back is not swallowed";
}

TEST_F(InputInTheEngine, TheMouseInLogicalAndWindowCoordinates) {
    platform::Headless::mouseMove(100, 50);
    platform::Headless::step();
    // The window shows the 1242 × 2208 game in 320 × 568 pixels.
    EXPECT_EQ(Input::get_mouseX(), 388); // 100 × 1242 / 320 = 388.1
    EXPECT_EQ(Input::get_mouseY(), 194); // 50 × 2208 / 568 = 194.4
    EXPECT_EQ(Input::get_mouseFlashX(), 100);
    EXPECT_EQ(Input::get_mouseFlashY(), 50);
    // Moving the screen shifts the window position by its offset, 100 − 30 = 70 and 50 + 20 = 70,
    // and the logical position is that shifted value scaled.
    QRW::screen->set_x(30);
    QRW::screen->set_y(-20);
    EXPECT_EQ(Input::get_mouseFlashX(), 70);
    EXPECT_EQ(Input::get_mouseFlashY(), 70);
    EXPECT_EQ(Input::get_mouseX(), 271); // (100 − 30) × 1242 / 320 = 271.7
    EXPECT_EQ(Input::get_mouseY(), 272); // (50 + 20) × 2208 / 568 = 272.1
}

TEST_F(InputInTheEngine, TheWheelReachesInput) {
    // A wheel movement of −3 at (5, 5) reaches Input through one engine frame.
    platform::Headless::mouseWheel(5, 5, -3);
    platform::Headless::step();
    EXPECT_EQ(Input::get_mouseWheelDelta(), -3);
}

} // namespace
