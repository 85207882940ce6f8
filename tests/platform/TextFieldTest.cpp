// Fonts, text formats and text fields: faces read with their family names, the registry and its
// fallback, layout (gutter, line breaks, word wrap, alignment, leading, margins, per-range formats),
// rasterised pixels, when the pixels are made again, and the two ways a field is drawn (into a bitmap
// and by the display-list renderer). Metrics are compared with the faces' own glyph advances.
#include "platform/TextField.h"
#include "platform/BitmapData.h"
#include "platform/Font.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/TextFormat.h"
#include "platform/Utf8.h"
#include "support/TestFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int WHITE = 0xFFFFFF;
constexpr int RED = 0xFF0000;

/// Columns and rows that hold ink (any alpha); empty when the bitmap has none.
struct Ink {
    // Left and top start far past any bitmap and right and bottom at -1, so the first inked pixel
    // sets all four through min and max; right stays -1 only when no pixel had any alpha, which is
    // what empty() tests.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

// Scans every pixel and keeps inclusive bounds of those whose top byte of getPixel32 (the alpha)
// is not zero; one inked pixel at (3, 5) gives left = right = 3 and top = bottom = 5.
Ink inkOf(const BitmapData& b) {
    Ink ink;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.getPixel32(x, y) >> 24) {
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

/// True when b shows a's pixels moved by (dx, dy), over the area both cover.
::testing::AssertionResult shiftedCopy(const BitmapData& a, const BitmapData& b, int dx, int dy) {
    // Walks a's pixels and looks each up in b at (x + dx, y + dy), skipping those that land
    // outside b, so ink in b that no pixel of a reaches is never checked. The first pixel that
    // differs ends the walk and is named in the failure.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            int bx = x + dx, by = y + dy;
            if (bx < 0 || by < 0 || bx >= b.width() || by >= b.height()) continue;
            if (a.getPixel32(x, y) != b.getPixel32(bx, by))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") differs moved by (" << dx << ", " << dy << ")";
        }
    return ::testing::AssertionSuccess();
}

// SetUp registers the test faces before every test; one test empties the registry with
// clearRegistry, so the tests after it rely on this to find their faces again.
class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override { test::registerTestFonts(); }

    /// A format of the given face and size in white, as the engine's texts use.
    static TextFormat format(const std::string& font = test::PIXEL_FONT_NAME, double size = 16) {
        return TextFormat(font, size, WHITE);
    }
    // The default format is set before the text because new text takes the default format; set the
    // other way round, the text would keep the field's previous default (12, black, no font).
    static std::unique_ptr<TextField> field(const std::string& text, const TextFormat& f = format()) {
        auto tf = std::make_unique<TextField>();
        tf->set_defaultTextFormat(f);
        tf->set_text(text);
        return tf;
    }
    /// Sum of the face's advances over text (one line, no kerning).
    static double advance(const std::string& text, const std::string& font = test::PIXEL_FONT_NAME,
                          double size = 16, bool bold = false) {
        // Sums advances from the same glyph set the field would pick for that size and weight,
        // never italic, one code point at a time after UTF-8 decoding; letter spacing, margins and
        // the 2-pixel gutters are not added, so callers add them where the field would.
        GlyphSet& glyphs = Font::fontByName(font)->glyphSet(size, bold, false);
        double sum = 0;
        for (char32_t c : decodeUtf8(text))
            sum += glyphs.glyph(c).advance;
        return sum;
    }
    // ascent + descent of these metrics is the line height that the layout tests expect.
    static FaceMetrics metrics(const std::string& font = test::PIXEL_FONT_NAME, double size = 16) {
        return Font::fontByName(font)->glyphSet(size, false, false).metrics();
    }
};

} // namespace

TEST_F(TextFieldTest, FacesAreRegisteredByAssetIdAndFamilyName) {
    auto pixel = Font::fontById(test::PIXEL_FONT_ID);
    auto cozy = Font::fontById(test::COZY_FONT_ID);
    ASSERT_TRUE(pixel && cozy);
    EXPECT_EQ(pixel->fontName, test::PIXEL_FONT_NAME);
    EXPECT_EQ(cozy->fontName, test::COZY_FONT_NAME);
    EXPECT_EQ(Font::fontByName(test::COZY_FONT_NAME), cozy);
    // The fallback is the face registered first, and an unknown id or family name gives nullptr
    // instead of throwing.
    EXPECT_EQ(Font::fallbackFont(), pixel); // registered first
    EXPECT_EQ(Font::enumerateFonts(), (std::vector<std::shared_ptr<Font>>{pixel, cozy}));
    EXPECT_EQ(Font::fontById("font/none.ttf"), nullptr);
    EXPECT_EQ(Font::fontByName("Nobody"), nullptr);

    // A name given at loading replaces the family name.
    auto renamed = Font::fromFile(test::sourcePath("assets/font/cozy.ttf"), "Labels");
    EXPECT_EQ(renamed->fontName, "Labels");
    Font::registerFont(renamed);
    EXPECT_EQ(Font::fontByName("Labels"), renamed);
}

TEST_F(TextFieldTest, WhatIsNotAFaceIsRefused) {
    // Four bytes that are no face and no bytes at all both throw runtime_error; a file that cannot
    // be read throws too, with its path in the message.
    EXPECT_THROW(Font::fromBytes({1, 2, 3, 4}), std::runtime_error);
    EXPECT_THROW(Font::fromBytes({}), std::runtime_error);
    try {
        Font::fromFile("no/such/face.ttf");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no/such/face.ttf"), std::string::npos);
    }
}

TEST_F(TextFieldTest, GlyphsAreKeptPerSizeAndStyle) {
    auto font = Font::fontByName(test::COZY_FONT_NAME);
    GlyphSet& regular = font->glyphSet(16, false, false);
    // Glyph sets are cached per size, bold and italic: the same key gives the same object, and any
    // key that differs gives another.
    EXPECT_EQ(&regular, &font->glyphSet(16, false, false));
    EXPECT_NE(&regular, &font->glyphSet(16, true, false));
    EXPECT_NE(&regular, &font->glyphSet(17, false, false));
    const Glyph& a = regular.glyph(U'a');
    EXPECT_EQ(&a, &regular.glyph(U'a'));
    EXPECT_GT(a.width * a.height, 0);
    EXPECT_GT(a.advance, 0);
    // Sizes out of range are held to 1…1024 instead of failing.
    EXPECT_EQ(&font->glyphSet(-5, false, false), &font->glyphSet(1, false, false));
    EXPECT_EQ(&font->glyphSet(NAN, false, false), &font->glyphSet(1, false, false));
    EXPECT_EQ(&font->glyphSet(1e9, false, false), &font->glyphSet(1024, false, false));
    // Twice the size, about twice the height.
    EXPECT_NEAR(font->glyphSet(32, false, false).metrics().ascent, 2 * regular.metrics().ascent, 1.0);
}

TEST_F(TextFieldTest, ANewFieldIsEmptyAndAHundredPixelsSquare) {
    // A field made without a format has size 12, colour 0, left alignment and no font, and still
    // gives a 100-pixel-wide bitmap with no ink.
    TextField tf;
    EXPECT_EQ(tf.get_width(), 100);
    EXPECT_EQ(tf.get_height(), 100);
    EXPECT_EQ(tf.get_text(), "");
    EXPECT_EQ(tf.get_textWidth(), 0);
    EXPECT_EQ(tf.get_textHeight(), 0);
    EXPECT_EQ(tf.get_numLines(), 0);
    EXPECT_FALSE(tf.get_wordWrap());
    EXPECT_EQ(tf.get_defaultTextFormat().size, 12.0);
    EXPECT_EQ(tf.get_defaultTextFormat().color, 0);
    EXPECT_EQ(tf.get_defaultTextFormat().align, std::string("left"));
    EXPECT_FALSE(tf.get_defaultTextFormat().font.has_value());
    auto pixels = tf.renderedBitmap();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width(), 100);
    EXPECT_TRUE(inkOf(*pixels).empty());
}

TEST_F(TextFieldTest, OneLineMeasuresItsAdvancesAndItsFaceHeight) {
    // textWidth is exactly the sum of the glyph advances with no gutter, and textHeight is exactly
    // one line height, at every size and in both faces.
    for (const std::string& font : {test::PIXEL_FONT_NAME, test::COZY_FONT_NAME}) {
        for (double size : {8.0, 16.0, 40.0}) {
            SCOPED_TRACE(font + " " + std::to_string(size));
            auto tf = field("Score 1234", format(font, size));
            EXPECT_EQ(tf->get_textWidth(), advance("Score 1234", font, size));
            EXPECT_EQ(tf->get_textHeight(), metrics(font, size).ascent + metrics(font, size).descent);
            EXPECT_EQ(tf->get_numLines(), 1);
        }
    }
}

TEST_F(TextFieldTest, TextIsDrawnInsideTheGutterAndCutAtTheBox) {
    // 400 pixels leaves room for all twenty letters, so this bitmap is the uncut reference for the
    // narrow field below.
    auto wide = field("HHHHHHHHHHHHHHHHHHHH");
    wide->set_width(400);
    Ink ink = inkOf(*wide->renderedBitmap());
    // The pixel face's H starts at its pen and reaches its cap height below the ascent.
    EXPECT_EQ(ink.left,
              2 + Font::fontByName(test::PIXEL_FONT_NAME)->glyphSet(16, false, false).glyph(U'H').left);
    EXPECT_GE(ink.top, 2);
    EXPECT_LE(ink.bottom, 2 + metrics().ascent + metrics().descent);

    auto narrow = field("HHHHHHHHHHHHHHHHHHHH");
    // A width of 20.5 gives a bitmap 21 columns wide; the pixels match the wide field's top-left
    // corner, so a smaller box cuts the drawing without laying the text out again (word wrap is
    // off by default).
    narrow->set_width(20.5);
    narrow->set_height(10);
    auto cut = narrow->renderedBitmap();
    EXPECT_EQ(cut->width(), 21);
    EXPECT_EQ(cut->height(), 10);
    EXPECT_TRUE(shiftedCopy(*cut, *wide->renderedBitmap(), 0, 0));

    // No area, no pixels.
    narrow->set_width(0);
    EXPECT_EQ(narrow->renderedBitmap(), nullptr);
    narrow->set_width(-3);
    EXPECT_EQ(narrow->get_width(), 0);
}

TEST_F(TextFieldTest, LinesBreakAtEveryKindOfLineEnd) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const double lineHeight = metrics().ascent + metrics().descent;
    // Each line keeps its own line end: \r\n is one break, \n\r is two, and a text that ends on a
    // break has an empty last line that still counts in the height.
    for (const Case& c : {Case{"ab\ncd", {"ab\n", "cd"}}, Case{"ab\rcd", {"ab\r", "cd"}},
                          Case{"ab\r\ncd", {"ab\r\n", "cd"}}, Case{"ab\n", {"ab\n", ""}},
                          Case{"\n\n", {"\n", "\n", ""}}, Case{"ab\n\rcd", {"ab\n", "\r", "cd"}}}) {
        SCOPED_TRACE(c.text);
        auto tf = field(c.text);
        ASSERT_EQ(tf->get_numLines(), static_cast<int>(c.lines.size()));
        for (int i = 0; i < tf->get_numLines(); ++i)
            EXPECT_EQ(tf->getLineText(i), c.lines[i]);
        EXPECT_EQ(tf->get_textHeight(), lineHeight * static_cast<double>(c.lines.size()));
        // Line ends take no width; the text "\n\n" has no visible characters, so its measure is 0.
        EXPECT_EQ(tf->get_textWidth(), c.lines[0] == "\n" ? 0 : advance("ab"));
    }
    // A line index past the last line gives an empty string rather than failing.
    EXPECT_EQ(field("x")->getLineText(5), "");
}

TEST_F(TextFieldTest, LeadingSeparatesLinesButDoesNotFollowTheLast) {
    TextFormat f = format();
    f.leading = 5;
    auto spaced = field("H\nH\nH", f);
    const double lineHeight = metrics().ascent + metrics().descent;
    // Leading comes between lines only: three lines have two gaps, so 3 × line height + 2 × 5.
    EXPECT_EQ(spaced->get_textHeight(), 3 * lineHeight + 2 * 5);

    auto tight = field("H\nH\nH");
    auto a = tight->renderedBitmap(), b = spaced->renderedBitmap();
    // The first line stays, the second moves down by the leading, the third by twice the leading.
    int lh = static_cast<int>(lineHeight);
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < lh; ++y) {
            EXPECT_EQ(a->getPixel32(x, 2 + y), b->getPixel32(x, 2 + y));
            EXPECT_EQ(a->getPixel32(x, 2 + lh + y), b->getPixel32(x, 2 + lh + 5 + y));
            EXPECT_EQ(a->getPixel32(x, 2 + 2 * lh + y), b->getPixel32(x, 2 + 2 * lh + 10 + y));
        }
    }
}

TEST_F(TextFieldTest, WordWrapBreaksAtSpacesAndInsideWordsLongerThanALine) {
    struct Case {
        const char* name;
        const char* text;
        double width; // box width, gutters included
        bool wrap;
        std::vector<std::string> lines;
    };
    // 4 is the two 2-pixel gutters, so this width holds "aaa bbb" exactly and one pixel less
    // forces a break.
    const double fits = 4 + advance("aaa bbb");
    // Trailing spaces stay on the line they end even past the box; a word with no space in it
    // breaks between letters; and a box with no room for one letter still takes one character per
    // line.
    for (const Case& c : {
             Case{"fits", "aaa bbb", fits, true, {"aaa bbb"}},
             Case{"one pixel short", "aaa bbb", fits - 1, true, {"aaa ", "bbb"}},
             Case{"wrap off", "aaa bbb", fits - 1, false, {"aaa bbb"}},
             Case{"spaces hang", "aaa    bbb", 4 + advance("aaa"), true, {"aaa    ", "bbb"}},
             Case{"long word", "abcdefghij", 4 + advance("abcd"), true, {"abcd", "efgh", "ij"}},
             Case{"word after long word", "abcdefg hi", 4 + advance("abcd"), true, {"abcd", "efg ", "hi"}},
             Case{"breaks stay", "aa\nbb cc", 4 + advance("bb"), true, {"aa\n", "bb ", "cc"}},
             Case{"too narrow for a letter", "abc", 3, true, {"a", "b", "c"}},
         }) {
        SCOPED_TRACE(c.name);
        auto tf = field(c.text);
        tf->set_wordWrap(c.wrap);
        tf->set_width(c.width);
        ASSERT_EQ(tf->get_numLines(), static_cast<int>(c.lines.size()));
        double widest = 0;
        for (int i = 0; i < tf->get_numLines(); ++i) {
            EXPECT_EQ(tf->getLineText(i), c.lines[i]);
            std::string visible = c.lines[i];
            // Trailing spaces and line ends are stripped before measuring, because the field's
            // width ignores them.
            while (!visible.empty() && (visible.back() == ' ' || visible.back() == '\n'))
                visible.pop_back();
            widest = std::max(widest, advance(visible));
        }
        // Trailing spaces take no room in the measure.
        EXPECT_EQ(tf->get_textWidth(), widest);
    }
}

TEST_F(TextFieldTest, AlignmentPlacesEachLineInTheRoomBetweenTheGutters) {
    const std::string text = "Hi\nHello";
    auto left = field(text);
    left->set_width(60);
    auto reference = left->renderedBitmap();
    struct Case {
        const char* align;
        double line0, line1; // offset of each line against the left-aligned text
    };
    // The room is the box width less both gutters; center rounds half the spare room half up
    // through floor(x + 0.5), and right takes all of it.
    double room = 60 - 4;
    for (const Case& c : {Case{"left", 0, 0}, Case{"justify", 0, 0},
                          Case{"center", std::floor((room - advance("Hi")) / 2 + 0.5),
                               std::floor((room - advance("Hello")) / 2 + 0.5)},
                          Case{"right", room - advance("Hi"), room - advance("Hello")}}) {
        SCOPED_TRACE(c.align);
        TextFormat f = format();
        f.align = c.align;
        auto aligned = field(text, f);
        aligned->set_width(60);
        auto pixels = aligned->renderedBitmap();
        int lh = static_cast<int>(metrics().ascent + metrics().descent);
        // Line by line, the same pixels moved sideways.
        BitmapData line0(60, lh), line1(60, lh);
        line0.copyPixels(*reference, Rectangle(0, 2, 60, lh), Point(0, 0));
        line1.copyPixels(*reference, Rectangle(0, 2 + lh, 60, lh), Point(0, 0));
        BitmapData moved0(60, lh), moved1(60, lh);
        moved0.copyPixels(*pixels, Rectangle(0, 2, 60, lh), Point(0, 0));
        moved1.copyPixels(*pixels, Rectangle(0, 2 + lh, 60, lh), Point(0, 0));
        EXPECT_TRUE(shiftedCopy(line0, moved0, static_cast<int>(c.line0), 0));
        EXPECT_TRUE(shiftedCopy(line1, moved1, static_cast<int>(c.line1), 0));
        // shiftedCopy skips pixels moved off the bitmap, so the left edge of the ink is compared
        // as well, to pin the offset exactly.
        EXPECT_EQ(inkOf(moved1).left, inkOf(line1).left + static_cast<int>(c.line1));
        EXPECT_EQ(aligned->get_textWidth(), advance("Hello")); // alignment does not change the measure
    }
}

TEST_F(TextFieldTest, MarginsAndIndentsMoveTheTextAndCountInItsWidth) {
    auto plain = field("Hi\nHi");
    TextFormat f = format();
    f.leftMargin = 6;
    f.rightMargin = 3;
    f.indent = 4;
    f.blockIndent = 2;
    auto indented = field("Hi\nHi", f);
    // Left and right margin, indent and block indent all count in the measure: advance + 6 + 3 + 4
    // + 2.
    EXPECT_EQ(indented->get_textWidth(), advance("Hi") + 6 + 3 + 4 + 2);
    int lh = static_cast<int>(metrics().ascent + metrics().descent);
    Ink first = inkOf(*plain->renderedBitmap());
    // The first line of each paragraph takes the indent; a wrapped line would not.
    BitmapData row(100, lh);
    row.copyPixels(*indented->renderedBitmap(), Rectangle(0, 2 + lh, 100, lh), Point(0, 0));
    // The line after a break opens a new paragraph, so its ink starts 6 + 2 + 4 = 12 pixels right
    // of the plain text's.
    EXPECT_EQ(inkOf(row).left, first.left + 6 + 2 + 4);

    indented->set_wordWrap(true);
    // Gutters, margins, indents and one "Hi" exactly, so "Hi Hi" wraps into two lines and the
    // second, without the indent, starts only 6 + 2 = 8 pixels right.
    indented->set_width(4 + 6 + 3 + 2 + 4 + advance("Hi"));
    indented->set_text("Hi Hi");
    ASSERT_EQ(indented->get_numLines(), 2);
    BitmapData second(100, lh);
    second.copyPixels(*indented->renderedBitmap(), Rectangle(0, 2 + lh, 100, lh), Point(0, 0));
    EXPECT_EQ(inkOf(second).left, first.left + 6 + 2);
}

TEST_F(TextFieldTest, RangesKeepTheirOwnFormats) {
    auto tf = field("abcd");
    TextFormat red;
    red.color = RED;
    // Range ends are exclusive, so 1 to 3 colours the second and third letters; a format that sets
    // only the colour leaves each character's font and size as they were.
    tf->setTextFormat(red, 1, 3);
    EXPECT_EQ(tf->getTextFormat(1, 3).color, RED);
    EXPECT_EQ(tf->getTextFormat(0, 1).color, WHITE);
    EXPECT_EQ(tf->getTextFormat(3).color, WHITE);
    // Over a range whose characters differ in a property, getTextFormat leaves that property
    // unset, while those they share (size, font) are reported.
    EXPECT_FALSE(tf->getTextFormat().color.has_value()); // two colours over the whole text
    EXPECT_EQ(tf->getTextFormat().size, 16.0);           // one size
    EXPECT_EQ(tf->getTextFormat().font, test::PIXEL_FONT_NAME);

    // Ink of the second and third letters is red, the rest white.
    auto pixels = tf->renderedBitmap();
    double a = advance("a"), ab = advance("ab"), abc = advance("abc");
    for (int y = 0; y < pixels->height(); ++y)
        for (int x = 0; x < pixels->width(); ++x) {
            std::uint32_t p = pixels->getPixel32(x, y);
            if (!(p >> 24)) continue;
            int colour = static_cast<int>(p & 0xFFFFFF);
            // The red letters span from the gutter plus the advance of "a" up to, but not
            // including, the gutter plus the advance of "abc".
            bool inside = x >= 2 + a && x < 2 + abc;
            EXPECT_EQ(colour, inside ? RED : WHITE) << x;
        }
    EXPECT_GT(ab, a);

    // Ranges are held to the text; an empty or outside range changes nothing.
    tf->setTextFormat(TextFormat(std::nullopt, 32.0), 2, 1000);
    EXPECT_EQ(tf->getTextFormat(2, 4).size, 32.0);
    EXPECT_EQ(tf->getTextFormat(0, 2).size, 16.0);
    tf->setTextFormat(TextFormat(std::nullopt, 8.0), 10, 20);
    tf->setTextFormat(TextFormat(std::nullopt, 8.0), 3, 3);
    tf->setTextFormat(TextFormat(std::nullopt, 8.0), -5, 0);
    EXPECT_EQ(tf->getTextFormat(0, 2).size, 16.0);
    EXPECT_EQ(tf->getTextFormat(2, 4).size, 32.0);
    // The larger letters raise the line.
    EXPECT_EQ(tf->get_textHeight(),
              metrics(test::PIXEL_FONT_NAME, 32).ascent + metrics(test::PIXEL_FONT_NAME, 32).descent);
    EXPECT_EQ(tf->get_textWidth(), advance("ab") + advance("cd", test::PIXEL_FONT_NAME, 32));

    // New text takes the default format again.
    tf->set_text("abcd");
    EXPECT_EQ(tf->getTextFormat().color, WHITE);
    EXPECT_EQ(tf->getTextFormat().size, 16.0);
}

TEST_F(TextFieldTest, BoldItalicUnderlineAndLetterSpacingChangeTheGlyphs) {
    const std::string text = "Wide text";
    auto plain = field(text, format(test::COZY_FONT_NAME, 20));
    TextFormat bold = format(test::COZY_FONT_NAME, 20);
    bold.bold = true;
    // Bold measures with the bold glyph set's advances; italic keeps the plain width but draws
    // other pixels.
    EXPECT_EQ(field(text, bold)->get_textWidth(), advance(text, test::COZY_FONT_NAME, 20, true));
    EXPECT_GT(field(text, bold)->get_textWidth(), plain->get_textWidth());

    TextFormat italic = format(test::COZY_FONT_NAME, 20);
    italic.italic = true;
    auto slanted = field(text, italic);
    EXPECT_EQ(slanted->get_textWidth(), plain->get_textWidth());
    EXPECT_FALSE(shiftedCopy(*plain->renderedBitmap(), *slanted->renderedBitmap(), 0, 0));

    TextFormat spaced = format(test::COZY_FONT_NAME, 20);
    spaced.letterSpacing = 2;
    // "Wide text" has 9 characters and the spacing follows each of them, the last one too, so the
    // width grows by 2 × 9.
    EXPECT_EQ(field(text, spaced)->get_textWidth(), plain->get_textWidth() + 2 * 9);

    TextFormat underlined = format(test::COZY_FONT_NAME, 20);
    underlined.underline = true;
    auto lined = field(text, underlined)->renderedBitmap();
    FaceMetrics m = metrics(test::COZY_FONT_NAME, 20);
    // The underline row is the top gutter plus ascent plus the face's underline position, cut to
    // whole pixels; it is opaque white along the whole measure and absent 2 pixels past its end.
    int row = 2 + static_cast<int>(m.ascent + m.underlinePosition);
    for (int x = 2; x < 2 + plain->get_textWidth(); ++x)
        EXPECT_EQ(lined->getPixel32(x, row), 0xFFFFFFFFu) << x;
    EXPECT_EQ(lined->getPixel32(static_cast<int>(4 + plain->get_textWidth()), row), 0u);
}

TEST_F(TextFieldTest, PixelsAreMadeAgainOnlyAfterAChange) {
    auto tf = field("Score 10");
    auto pixels = tf->renderedBitmap();
    // Reading a measure, setting the width it already has or changing selectable neither makes a
    // new bitmap nor raises its version.
    auto version = pixels->version();
    tf->get_textWidth();
    EXPECT_EQ(tf->renderedBitmap(), pixels);
    EXPECT_EQ(pixels->version(), version);
    tf->set_width(100); // the same width
    tf->selectable = false;
    EXPECT_EQ(tf->renderedBitmap()->version(), version);

    struct Change {
        const char* name;
        std::function<void(TextField&)> apply;
    };
    for (const Change& c :
         {Change{"text", [](TextField& t) { t.set_text("Score 20"); }},
          Change{"format", [](TextField& t) { t.setTextFormat(TextFormat(std::nullopt, 20.0)); }},
          Change{"word wrap", [](TextField& t) { t.set_wordWrap(true); }},
          Change{"height", [](TextField& t) { t.set_height(50); }},
          Change{"width", [](TextField& t) { t.set_width(60); }}}) {
        SCOPED_TRACE(c.name);
        auto before = tf->renderedBitmap();
        auto version = before->version();
        c.apply(*tf);
        auto after = tf->renderedBitmap();
        // After any change that affects layout, either a new bitmap is returned or the old one's
        // version is higher.
        EXPECT_TRUE(after != before || after->version() > version);
    }
    // The bitmap is reused while the box keeps its size.
    pixels = tf->renderedBitmap();
    // A text change that keeps the box size redraws into the same bitmap object.
    tf->set_text("Score 30");
    EXPECT_EQ(tf->renderedBitmap(), pixels);
}

TEST_F(TextFieldTest, ReleasedPixelsAreMadeAgainTheSameAtTheNextDraw) {
    auto tf = field("Score 10");
    const std::vector<std::uint32_t> drawn = tf->renderedBitmap()->pixels();
    std::weak_ptr<BitmapData> kept = tf->renderedBitmap();
    // Releasing drops the field's reference, and nothing else held one, so the bitmap is freed;
    // the next renderedBitmap draws it again with the same pixels.
    tf->releaseRenderedBitmap();
    EXPECT_TRUE(kept.expired()) << "the field holds nothing more";
    auto again = tf->renderedBitmap();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pixels(), drawn);
}

TEST_F(TextFieldTest, AnUnknownFontNameFallsBackToTheFirstRegisteredFont) {
    auto expected = field("Fallback")->renderedBitmap();
    testing::internal::CaptureStdout();
    // An unknown family name draws and measures as the first registered face.
    auto tf = field("Fallback", format("No Such Family"));
    auto pixels = tf->renderedBitmap();
    field("Again", format("No Such Family"))->renderedBitmap();
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(shiftedCopy(*expected, *pixels, 0, 0));
    EXPECT_EQ(tf->get_textWidth(), advance("Fallback"));
    // Said once, with the name and the font used instead.
    auto first = said.find("\"No Such Family\"");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(said.find("\"No Such Family\"", first + 1), std::string::npos);
    EXPECT_NE(said.find(test::PIXEL_FONT_NAME), std::string::npos);

    // With no font at all the text takes no room and draws nothing, without failing.
    Font::clearRegistry();
    testing::internal::CaptureStdout();
    auto bare = field("Nothing", format("Missing Too"));
    EXPECT_EQ(bare->get_textWidth(), 0);
    EXPECT_TRUE(inkOf(*bare->renderedBitmap()).empty());
    // The captured output is read only to end the capture, which CaptureStdout needs before any
    // other capture starts.
    testing::internal::GetCapturedStdout();
}

TEST_F(TextFieldTest, TextIsUtf8OutsideAndCharactersInside) {
    auto tf = field("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
    // Nine bytes of UTF-8 count as five characters, and range indices count characters too, so
    // index 4 is the last one.
    EXPECT_EQ(tf->get_length(), 5);
    EXPECT_EQ(tf->get_text(), "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
    TextFormat red;
    red.color = RED;
    tf->setTextFormat(red, 4); // the euro sign alone
    EXPECT_EQ(tf->getTextFormat(4).color, RED);
    EXPECT_EQ(tf->getTextFormat(3).color, WHITE);

    // Every byte that starts no valid sequence is one replacement character.
    tf->set_text("a\xFF"
                 "b\xE2\x82");
    EXPECT_EQ(tf->get_length(), 5);
    EXPECT_EQ(tf->get_text(), "a\xEF\xBF\xBD"
                              "b\xEF\xBF\xBD\xEF\xBF\xBD");
    // The optional second argument is a byte limit: three bytes hold the 'a' and the two-byte
    // character, so the count is 2.
    EXPECT_EQ(utf8CharacterCount("a\xC3\xA9"
                                 "b",
                                 3),
              2);
    EXPECT_EQ(utf8CharacterCount("a\xC3\xA9"
                                 "b"),
              3);
}

TEST_F(TextFieldTest, DrawingAFieldIntoABitmapCopiesItsPixels) {
    auto tf = field("Draw me");
    // draw without a matrix ignores the field's own x, and a transparent target ends up equal to
    // the field's rendered pixels.
    tf->x = 50; // the field's own place does not apply
    BitmapData target(80, 30, true, 0);
    target.draw(*tf);
    EXPECT_TRUE(shiftedCopy(*tf->renderedBitmap(), target, 0, 0));

    // Only fully covered and fully uncovered pixels are checked; partly covered edge pixels blend
    // and are left out.
    BitmapData moved(80, 30, true, 0xFF000080);
    Matrix m;
    m.translate(7, 3);
    moved.draw(*tf, &m);
    Ink ink = inkOf(*tf->renderedBitmap());
    // Full coverage is the text colour; no coverage leaves the background.
    for (int y = ink.top; y <= ink.bottom; ++y)
        for (int x = ink.left; x <= ink.right; ++x) {
            std::uint32_t src = tf->renderedBitmap()->getPixel32(x, y);
            std::uint32_t dst = moved.getPixel32(x + 7, y + 3);
            if (src >> 24 == 255) {
                EXPECT_EQ(dst, 0xFFFFFFFFu);
            } else if (src >> 24 == 0) {
                EXPECT_EQ(dst, 0xFF000080u);
            }
        }
}

TEST_F(TextFieldTest, AFieldDrawnStraightIntoAPictureNotMadeYetLooksAsOneDrawnIntoMadePixels) {
    // A picture whose pixels are not made yet takes the glyphs straight into them; one whose pixels are
    // made (a pixel written) takes the field's own picture composited: the two must agree everywhere.
    TextFormat lined = format(test::COZY_FONT_NAME, 20);
    lined.underline = true;
    TextFormat tight = format(test::COZY_FONT_NAME, 24);
    // Overlapping glyphs make the order of compositing matter, so this case checks both drawing
    // paths blend overlaps alike.
    tight.letterSpacing = -6; // glyphs overlap
    TextFormat red = format(test::PIXEL_FONT_NAME, 16);
    red.color = RED;
    struct Case {
        const char* name;
        std::string text;
        TextFormat format;
        std::uint32_t background; // of the whole picture
        int x, y;                 // where the field's corner goes
    };
    // Offsets cover clipping on each side and a field wholly off the picture, over a transparent,
    // a half-transparent and an opaque background; the 90 × 40 box is larger than the 80 × 30
    // picture.
    const Case cases[] = {
        {"underlined, at the corner", "Wide text", lined, 0, 0, 0},
        {"overlapping glyphs, moved", "AVAWA", tight, 0, 7, 3},
        {"two lines, cut left and top", "Two\nlines", red, 0, -5, -4},
        {"cut right and bottom", "Wide text", lined, 0, 40, 12},
        {"wholly off the picture", "Gone", red, 0, 200, 0},
        {"over one colour that is not transparent", "Wide text", lined, 0x80204060, 3, 2},
        {"over an opaque colour", "AVAWA", tight, 0xFF000080, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tf = field(c.text, c.format);
        tf->set_width(90);
        tf->set_height(40);
        Matrix at;
        at.translate(c.x, c.y);
        BitmapData straight(80, 30, true, c.background);
        BitmapData made(80, 30, true, c.background);
        // Writing the colour the pixel already has leaves the picture unchanged but makes its
        // pixels, so made takes the composited path and straight the direct one.
        made.setPixel32(0, 0, c.background);
        straight.draw(*tf, &at);
        made.draw(*tf, &at);
        EXPECT_EQ(straight.pixels(), made.pixels());
    }
}

TEST_F(TextFieldTest, TheRendererShowsAFieldOnTheStage) {
    Headless::start(
        120, 40,
        [] {
            // field gives a unique_ptr; addChild takes a shared_ptr, so ownership is moved into
            // one.
            auto tf = std::shared_ptr<TextField>(field("On stage").release());
            tf->x = 10;
            tf->y = 5;
            Lib::current()->addChild(tf);
        },
        60, 0x000000);
    // One step draws a frame, which capture then returns.
    Headless::step();
    auto frame = Headless::capture();
    auto reference = field("On stage")->renderedBitmap();
    int matches = 0;
    // Only pixels the reference covers fully are checked, at the field's (10, 5) offset; counting
    // them and expecting more than 20 keeps a blank reference from passing.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x) {
            std::uint32_t src = reference->getPixel32(x, y);
            if (src >> 24 == 255) {
                EXPECT_EQ(frame->getPixel32(x + 10, y + 5) & 0xFFFFFF, 0xFFFFFFu);
                ++matches;
            }
        }
    EXPECT_GT(matches, 20);
    // shutdown ends the headless stage that start opened.
    Headless::shutdown();
}
