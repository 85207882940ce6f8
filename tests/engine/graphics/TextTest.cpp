// Text graphics: options and their defaults, measuring and the grow-only area, laying out again only
// after a change, rich text with styles on the tagged spans, the two colour paths, the hardware mode's
// own texture, name-based properties, and the font fallback. Metrics are the pixel face's own.
#include "engine/graphics/Text.h"

#include "GraphicsTestSupport.h"
#include "engine/QRW.h"
#include "engine/graphics/atlas/AtlasData.h"
#include "engine/graphics/atlas/AtlasRegion.h"
#include "platform/AssetLibrary.h"
#include "platform/Assets.h"
#include "platform/Lib.h"
#include "platform/Utf8.h"
#include "support/TestFonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

using namespace quarrow;
using platform::BitmapData;
using platform::Dynamic;

namespace {

/// How many pixels of two bitmaps of one size differ.
int countDifferences(const BitmapData& a, const BitmapData& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.getPixel32(x, y) != b.getPixel32(x, y);
    return n;
}

/// A text whose insides the tests may read, counting its layouts.
class OpenText : public Text {
public:
    using Text::_blue;
    using Text::_buffer;
    using Text::_field;
    using Text::_format;
    using Text::_green;
    using Text::_red;
    using Text::_region;
    using Text::_source;
    using Text::_styles;
    using Text::_tint;
    using Text::Text;
    void updateTextBuffer() override {
        ++layouts;
        Text::updateTextBuffer();
    }
    int layouts = 0;
};

class TextTest : public gfxtest::BufferModeTest {
protected:
    void SetUp() override {
        BufferModeTest::SetUp();
        test::registerTestFonts();
    }

    /// The pixel face's advances over a line of text at a size.
    static double advance(const std::string& text, double size = 16) {
        auto& glyphs = platform::Font::fontById(test::PIXEL_FONT_ID)->glyphSet(size, false, false);
        double sum = 0;
        for (char32_t c : platform::decodeUtf8(text))
            sum += glyphs.glyph(c).advance;
        return sum;
    }
    /// Ascent plus descent of the pixel face.
    static double lineHeight(double size = 16) {
        auto m = platform::Font::fontById(test::PIXEL_FONT_ID)->glyphSet(size, false, false).metrics();
        return m.ascent + m.descent;
    }
    /// The text drawn in software onto a transparent bitmap at the origin.
    static std::shared_ptr<BitmapData> drawn(Text& text, int width = 300, int height = 60) {
        auto target = std::make_shared<BitmapData>(width, height, true, 0);
        text.render(*target, platform::Point(), platform::Point());
        return target;
    }
    /// The rightmost column with ink, −1 for none.
    static int inkRight(const BitmapData& b) {
        for (int x = b.width() - 1; x >= 0; --x)
            for (int y = 0; y < b.height(); ++y)
                if (b.getPixel32(x, y) >> 24) return x;
        return -1;
    }
    /// Colours (0xRRGGBB) of the fully covered pixels.
    static std::set<std::uint32_t> solidColours(const BitmapData& b) {
        std::set<std::uint32_t> out;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                if (b.getPixel32(x, y) >> 24 == 0xFF) out.insert(b.getPixel32(x, y) & 0xFFFFFF);
        return out;
    }
};

} // namespace

TEST_F(TextTest, AStringAloneGetsEveryDefault) {
    OpenText text("Hello");
    EXPECT_EQ(text.get_font(), test::PIXEL_FONT_NAME);
    EXPECT_EQ(text.get_size(), 16);
    EXPECT_EQ(text.get_align(), "left");
    EXPECT_EQ(text.get_color(), 0xFFFFFF);
    EXPECT_TRUE(text.resizable);
    EXPECT_FALSE(text.get_wordWrap());
    EXPECT_EQ(text.get_leading(), 0);
    EXPECT_EQ(text.get_width(), static_cast<int>(advance("Hello") + 4));
    EXPECT_EQ(text.get_height(), static_cast<int>(lineHeight() + 4));
    EXPECT_EQ(text.textWidth, static_cast<int>(std::ceil(advance("Hello") + 4)));
    EXPECT_EQ(text.textHeight, static_cast<int>(std::ceil(lineHeight() + 4)));
    EXPECT_TRUE(text.blit);
    EXPECT_EQ(text._field->get_text(), "Hello");
    EXPECT_FALSE(text._field->selectable);

    // Missing keys are written into the caller's object; given ones stay.
    TextOptions options{{"size", Dynamic(8)}, {"color", Dynamic(0xFF0000)}};
    Text small("Hi", 3, 4, 0, 0, &options);
    EXPECT_EQ(options.size(), 7u);
    EXPECT_EQ(*options.get("font"), Dynamic(QRW::defaultFont));
    EXPECT_EQ(*options.get("size"), Dynamic(8));
    EXPECT_EQ(*options.get("align"), Dynamic("left"));
    EXPECT_EQ(*options.get("color"), Dynamic(0xFF0000));
    EXPECT_EQ(*options.get("resizable"), Dynamic(true));
    EXPECT_EQ(*options.get("wordWrap"), Dynamic(false));
    EXPECT_EQ(*options.get("leading"), Dynamic(0));
    EXPECT_EQ(small.get_size(), 8);
    EXPECT_EQ(small.get_color(), 0xFF0000);
    EXPECT_EQ(small.get_x(), 3);
    EXPECT_EQ(small.get_y(), 4);
    EXPECT_EQ(small.get_width(), static_cast<int>(advance("Hi", 8) + 4));

    // Empty text still has the gutters.
    Text empty;
    EXPECT_EQ(empty.get_width(), 4);
    EXPECT_EQ(empty.get_height(), 4);
}

TEST_F(TextTest, TheAreaGrowsOnlyWhenResizable) {
    const std::string longText = "A text much wider than the area";
    ASSERT_GT(advance(longText) + 4, 100);
    struct Case {
        bool resizable;
        int width;
    };
    for (Case c : {Case{true, static_cast<int>(std::ceil(advance(longText) + 4))}, Case{false, 100}}) {
        SCOPED_TRACE(c.resizable);
        TextOptions options{{"resizable", Dynamic(c.resizable)}};
        OpenText text("short", 0, 0, 100, 0, &options);
        EXPECT_EQ(text.get_width(), 100);
        text.set_text(longText);
        EXPECT_EQ(text.get_width(), c.width);
        EXPECT_EQ(text._source->width(), c.width);
        auto pixels = drawn(text);
        // Cut at the area's edge when it may not grow.
        EXPECT_LT(inkRight(*pixels), c.width);
        EXPECT_GE(inkRight(*pixels), c.width - 8);
    }
}

TEST_F(TextTest, AShorterTextKeepsTheAreaAndClearsTheOldPixels) {
    OpenText text("A longer first text");
    int width = text.get_width(), height = text.get_height();
    auto bitmap = text._source;
    text.set_text("Hi");
    EXPECT_EQ(text.get_width(), width);
    EXPECT_EQ(text.get_height(), height);
    EXPECT_EQ(text._source, bitmap);
    EXPECT_EQ(text.textWidth, static_cast<int>(std::ceil(advance("Hi") + 4)));
    EXPECT_LT(inkRight(*drawn(text)), 2 + advance("Hi"));

    // Two lines make it taller; the width stays the larger of the two.
    text.set_text("Hi\nHo");
    EXPECT_EQ(text.get_height(), static_cast<int>(std::ceil(2 * lineHeight() + 4)));
    EXPECT_EQ(text.get_width(), width);
}

TEST_F(TextTest, LaysOutAgainOnlyWhenSomethingChanged) {
    OpenText text("Score 10");
    struct Step {
        const char* name;
        std::function<void(OpenText&)> apply;
        int layouts;
    };
    for (const Step& s : {
             Step{"same text", [](OpenText& t) { t.set_text("Score 10"); }, 0},
             Step{"new text", [](OpenText& t) { t.set_text("Score 20"); }, 1},
             Step{"same size", [](OpenText& t) { t.set_size(16); }, 0},
             Step{"size", [](OpenText& t) { t.set_size(24); }, 1},
             Step{"same align", [](OpenText& t) { t.set_align("left"); }, 0},
             Step{"align", [](OpenText& t) { t.set_align("center"); }, 1},
             Step{"same leading", [](OpenText& t) { t.set_leading(0); }, 0},
             Step{"leading", [](OpenText& t) { t.set_leading(3); }, 1},
             Step{"same word wrap", [](OpenText& t) { t.set_wordWrap(false); }, 0},
             Step{"word wrap", [](OpenText& t) { t.set_wordWrap(true); }, 1},
             Step{"font", [](OpenText& t) { t.set_font(test::COZY_FONT_ID); }, 1},
             Step{"same font name", [](OpenText& t) { t.set_font(test::COZY_FONT_NAME); }, 0},
             Step{"colour (tinted, not laid out)", [](OpenText& t) { t.set_color(0x00FF00); }, 0},
             Step{"alpha", [](OpenText& t) { t.set_alpha(0.5); }, 0},
             Step{"style in plain mode", [](OpenText& t) { t.addStyle("b", StyleType()); }, 0},
         }) {
        SCOPED_TRACE(s.name);
        text.layouts = 0;
        auto version = text._source->version();
        s.apply(text);
        EXPECT_EQ(text.layouts, s.layouts);
        if (s.layouts == 0) {
            EXPECT_EQ(text._source->version(), version);
        }
    }
    EXPECT_EQ(text.get_font(), test::COZY_FONT_NAME);
}

TEST_F(TextTest, RichTextStylesTheTaggedSpans) {
    platform::TextFormat bold;
    bold.bold = true;
    struct Case {
        const char* rich;
        const char* text;  // what text reads
        const char* field; // what the field shows
        int begin, end;    // the bold span, or −1
    };
    for (const Case& c : {
             Case{"<b>Hi</b> there", "Hi there", "Hi there", 0, 2},
             Case{"Say <b>hi</b>!", "Say hi!", "Say hi!", 4, 6},
             Case{"<i>Hi</i> there", "Hi there", "Hi there", -1, -1}, // no style registered: removed
             Case{"<b>1/2</b>", "<b>1/2</b>", "<b>1/2</b>", -1, -1},  // a slash in the content: no match
             Case{"<b>Hi</i> there", "Hi there", "Hi there", 0, 2},   // any closing tag closes
             Case{"<b>A</b><b>B</b>", "AB", "AB", 0, 2},              // both spans
             Case{"\xC3\xA9<b>\xC3\xA9t\xC3\xA9</b>", "\xC3\xA9\xC3\xA9t\xC3\xA9",
                  "\xC3\xA9\xC3\xA9t\xC3\xA9", 1, 4},
             // Removing the inner pair makes the outer one match; the field keeps the one pass.
             Case{"<b><i>x</i></b>", "x", "<b>x</b>", 0, 1},
         }) {
        SCOPED_TRACE(c.rich);
        OpenText text;
        text.addStyle("b", StyleType(bold));
        text.set_richText(std::string(c.rich));
        EXPECT_EQ(text.get_richText(), c.rich);
        EXPECT_EQ(text.get_text(), c.text);
        EXPECT_EQ(text._field->get_text(), c.field);
        int length = text._field->get_length();
        for (int i = 0; i < length; ++i) {
            bool styled = i >= c.begin && i < c.end;
            EXPECT_EQ(text._field->getTextFormat(i).bold, styled) << "character " << i;
        }
    }
}

TEST_F(TextTest, RichTextIsShownAtOnceAndStylesRedrawIt) {
    OpenText text("plain");
    text.layouts = 0;
    text.set_richText(std::string("<r>red</r> white"));
    EXPECT_EQ(text.layouts, 1); // white text: the colour path does not lay out, so the text is laid out
    EXPECT_EQ(solidColours(*drawn(text)), (std::set<std::uint32_t>{0xFFFFFF}));

    platform::TextFormat red;
    red.color = 0xFF0000;
    text.layouts = 0;
    text.addStyle("r", StyleType(red)); // rich mode: drawn again
    EXPECT_EQ(text.layouts, 1);
    EXPECT_EQ(solidColours(*drawn(text)), (std::set<std::uint32_t>{0xFF0000, 0xFFFFFF}));

    // Text set in rich mode replaces the field's text without drawing it; the next layout of the rich
    // text brings the rich text back.
    text.set_text("other");
    EXPECT_EQ(text.get_text(), "other");
    EXPECT_EQ(text._field->get_text(), "other");
    text.set_color(0x00FF00);
    EXPECT_EQ(text.get_text(), "red white");

    // The empty string empties the text and the field.
    text.set_richText(std::string());
    EXPECT_EQ(text.get_text(), "");
    EXPECT_EQ(text._field->get_text(), "");
    EXPECT_TRUE(solidColours(*drawn(text)).empty());
}

TEST_F(TextTest, PlainTextIsTintedAndRichTextIsLaidOutInItsColour) {
    OpenText plain("colour");
    plain.set_color(0xFF0000);
    EXPECT_EQ(plain._format.color, 0xFFFFFF);
    ASSERT_TRUE(plain._tint);
    EXPECT_EQ(plain._tint->redMultiplier, 1);
    EXPECT_EQ(plain._tint->greenMultiplier, 0);
    EXPECT_EQ(plain._tint->blueMultiplier, 0);
    EXPECT_EQ(solidColours(*plain._source), (std::set<std::uint32_t>{0xFFFFFF})); // laid out white
    EXPECT_EQ(solidColours(*drawn(plain)), (std::set<std::uint32_t>{0xFF0000}));

    OpenText rich("colour");
    rich.set_color(0xFF0000);
    rich.set_richText(std::string("colour"));
    EXPECT_EQ(rich._format.color, 0xFF0000);
    EXPECT_EQ(rich._tint, nullptr);
    EXPECT_EQ(solidColours(*rich._source), (std::set<std::uint32_t>{0xFF0000})); // laid out red
    EXPECT_EQ(solidColours(*drawn(rich)), (std::set<std::uint32_t>{0xFF0000}));
    // Alpha alone reaches the tint.
    rich.set_alpha(0.5);
    ASSERT_TRUE(rich._tint);
    EXPECT_EQ(*rich._tint, platform::ColorTransform(1, 1, 1, 0.5));
}

TEST_F(TextTest, LeavingRichTextDropsTheStylesAndTintsAgain) {
    platform::TextFormat bold;
    bold.bold = true;
    OpenText text("x");
    text.addStyle("b", StyleType(bold));
    text.set_color(0x0000FF);
    text.set_richText(std::string("<b>bold</b> text"));
    EXPECT_EQ(text._field->getTextFormat(0).bold, true);
    text.set_richText(std::nullopt);
    EXPECT_EQ(text.get_text(), "bold text");
    EXPECT_EQ(text.get_richText(), "bold text");
    EXPECT_EQ(text._field->getTextFormat().bold, false); // one format over all of it
    EXPECT_EQ(text._format.color, 0xFFFFFF);
    EXPECT_EQ(solidColours(*drawn(text)), (std::set<std::uint32_t>{0x0000FF}));
}

TEST_F(TextTest, StylesFromNamedValues) {
    Dynamic values(DynamicObject{{"size", Dynamic(20)},
                                 {"bold", Dynamic(true)},
                                 {"color", Dynamic(0x123456)},
                                 {"align", Dynamic("center")},
                                 {"font", Dynamic()}});
    platform::TextFormat f = StyleType::fromDynamic(values).toTextformat();
    EXPECT_EQ(f.size, 20.0);
    EXPECT_EQ(f.bold, true);
    EXPECT_EQ(f.color, 0x123456);
    EXPECT_EQ(f.align, std::string("center"));
    EXPECT_FALSE(f.font.has_value());
    EXPECT_FALSE(f.italic.has_value());
    EXPECT_EQ(StyleType::fromTextOptions(TextOptions{{"italic", Dynamic(true)}}).toTextformat().italic, true);
    EXPECT_EQ(StyleType::fromDynamic(Dynamic(3)).toTextformat(), platform::TextFormat());

    try {
        StyleType::fromDynamic(Dynamic(DynamicObject{{"bold", Dynamic(true)}, {"shadow", Dynamic(1)}}));
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "\"shadow\" is not a TextFormat property");
    }
    EXPECT_THROW(StyleType::fromDynamic(Dynamic(DynamicObject{{"bold", Dynamic("yes")}})),
                 std::invalid_argument);
}

TEST_F(TextTest, PropertiesByNameTryTheTextThenTheFieldThenTheFormat) {
    OpenText text("named");
    struct Case {
        const char* name;
        Dynamic value;
        bool found;
        int layouts;
    };
    for (const Case& c : {
             Case{"selectable", Dynamic(true), true, 1}, // the field's
             Case{"bold", Dynamic(true), true, 1},       // the format's
             Case{"color", Dynamic(0x00FF00), true, 0},  // the text's own: the image colour, tinted
             Case{"size", Dynamic(20), true, 1},         // the text's own setter lays out
             Case{"x", Dynamic(12.5), true, 0},          // a graphic's number
             Case{"richText", Dynamic(), true, 0},       // already plain
             Case{"shadow", Dynamic(1), false, 0},       // nobody's
         }) {
        SCOPED_TRACE(c.name);
        text.layouts = 0;
        EXPECT_EQ(text.setTextProperty(c.name, c.value), c.found);
        EXPECT_EQ(text.layouts, c.layouts);
    }
    EXPECT_TRUE(text._field->selectable);
    EXPECT_EQ(text._format.bold, true);
    EXPECT_EQ(text._field->getTextFormat().bold, true);
    EXPECT_EQ(text.get_color(), 0x00FF00);
    EXPECT_EQ(text._format.color, 0xFFFFFF);
    EXPECT_EQ(text.get_size(), 20);
    EXPECT_EQ(text.get_x(), 12.5);

    EXPECT_EQ(text.getTextProperty("size"), Dynamic(20));
    EXPECT_EQ(text.getTextProperty("text"), Dynamic("named"));
    EXPECT_EQ(text.getTextProperty("selectable"), Dynamic(true));
    EXPECT_EQ(text.getTextProperty("numLines"), Dynamic(1));
    EXPECT_EQ(text.getTextProperty("bold"), Dynamic(true));
    EXPECT_EQ(text.getTextProperty("x"), Dynamic(12.5));
    EXPECT_EQ(text.getTextProperty("italic"), Dynamic()); // unset in the format
    EXPECT_EQ(text.getTextProperty("shadow"), Dynamic());

    // A value of the wrong kind is refused before anything changes.
    EXPECT_THROW(text.setTextProperty("size", Dynamic("big")), std::invalid_argument);
    EXPECT_THROW(text.setTextProperty("selectable", Dynamic(1)), std::invalid_argument);
    EXPECT_EQ(text.get_size(), 20);
    // Numbers by name, as tweens see them.
    EXPECT_EQ(text.getProperty("size"), 20.0);
    EXPECT_TRUE(text.setProperty("leading", 4));
    EXPECT_EQ(text.get_leading(), 4);
    EXPECT_EQ(text.getProperty("alpha"), 1.0);
    EXPECT_FALSE(text.setProperty("width", 5)); // read-only
}

TEST_F(TextTest, AMissingFontFallsBackToTheDefaultFontAndIsSaidOnce) {
    testing::internal::CaptureStdout();
    OpenText text("fallback", 0, 0, 0, 0, nullptr);
    TextOptions options{{"font", Dynamic("font/missing.ttf")}};
    OpenText missing("fallback", 0, 0, 0, 0, &options);
    TextOptions again{{"font", Dynamic("font/missing.ttf")}};
    OpenText second("fallback", 0, 0, 0, 0, &again);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(missing.get_font(), test::PIXEL_FONT_NAME);
    EXPECT_EQ(missing.get_width(), text.get_width());
    EXPECT_EQ(countDifferences(*drawn(missing), *drawn(text)), 0);
    auto first = said.find("\"font/missing.ttf\"");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(said.find("\"font/missing.ttf\"", first + 1), std::string::npos);

    // Without the default font, any registered font serves; without any, the text is empty but whole.
    platform::Font::clearRegistry();
    platform::Font::registerFontFile(test::COZY_FONT_ID, test::sourcePath("assets/font/cozy.ttf"));
    testing::internal::CaptureStdout();
    OpenText cozy("fallback");
    platform::Font::clearRegistry();
    OpenText none("fallback");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(cozy.get_font(), test::COZY_FONT_NAME);
    EXPECT_EQ(none.get_font(), "");
    EXPECT_EQ(none.get_width(), 4);
}

TEST_F(TextTest, HardwareTextsDrawFromATextureOfTheirOwnBitmap) {
    QRW::renderMode = RenderMode::HARDWARE;
    OpenText text("short");
    EXPECT_FALSE(text.blit);
    ASSERT_TRUE(text._region);
    ASSERT_TRUE(text._buffer); // kept for software drawing of the text
    auto firstTexture = std::weak_ptr<AtlasData>(text._region->parent());
    EXPECT_EQ(text._region->parent()->tilesheet().image(), text._source);
    EXPECT_EQ(text._region->rect(), text._source->rect());
    EXPECT_FALSE(text._region->parent()->name().has_value()); // not pooled

    // A shorter text keeps the bitmap and the texture: the tiles show the redrawn pixels.
    auto bitmap = text._source;
    text.set_text("s");
    EXPECT_EQ(text._source, bitmap);
    EXPECT_FALSE(firstTexture.expired());

    // A longer, two-line text: a bitmap of the larger size each way, a new texture, the old one let go.
    int oldWidth = bitmap->width();
    text.set_text("a much longer text\nand a second line");
    EXPECT_EQ(text._source->width(),
              std::max(oldWidth, static_cast<int>(std::ceil(advance("a much longer text") + 4))));
    EXPECT_EQ(text._source->height(), static_cast<int>(std::ceil(2 * lineHeight() + 4)));
    EXPECT_EQ(text._region->parent()->tilesheet().image(), text._source);
    EXPECT_EQ(text._region->rect(), text._source->rect());
    bitmap.reset();
    EXPECT_TRUE(firstTexture.expired());

    // destroy releases the texture; the bitmap stays.
    auto texture = std::weak_ptr<AtlasData>(text._region->parent());
    text.destroy();
    EXPECT_TRUE(texture.expired());
    EXPECT_TRUE(text._source);
}

TEST_F(TextTest, InHardwareTheSoftwarePictureIsMadeOnlyWhenDrawnInSoftware) {
    // A text drawn with textures keeps its software picture for drawing into a bitmap (Draw::text, an
    // entity's render target): made at such a draw, with the text as it is then, and not before.
    QRW::renderMode = RenderMode::HARDWARE;
    OpenText text("Shown");
    text.set_text("Shown again");
    EXPECT_TRUE(text._buffer->pixelsReleased()) << "nothing has drawn it in software";

    auto drawn = std::make_shared<BitmapData>(120, 30, true, 0);
    text.render(*drawn, QRW::zero, platform::Point());
    EXPECT_FALSE(text._buffer->pixelsReleased());
    text.set_text("Later");
    auto later = std::make_shared<BitmapData>(120, 30, true, 0);
    text.render(*later, QRW::zero, platform::Point());

    QRW::renderMode = RenderMode::BUFFER;
    for (auto [words, seen] : {std::pair{"Shown again", drawn}, std::pair{"Later", later}}) {
        SCOPED_TRACE(words);
        auto expected = std::make_shared<BitmapData>(120, 30, true, 0);
        Text(words).render(*expected, QRW::zero, platform::Point());
        EXPECT_EQ(countDifferences(*seen, *expected), 0);
        EXPECT_EQ(solidColours(*seen), (std::set<std::uint32_t>{0xFFFFFF}));
    }
}

TEST_F(TextTest, RichTextInHardwareKeepsWhiteTilesAndIsLaidOutInItsColour) {
    QRW::renderMode = RenderMode::HARDWARE;
    OpenText text("tiles");
    text.set_color(0xFF0000);
    EXPECT_EQ(text._red, 1);
    EXPECT_EQ(text._green, 0); // plain text: the tile carries the colour
    text.set_richText(std::string("tiles"));
    EXPECT_EQ(text._green, 1);
    text.layouts = 0;
    text.set_color(0x0000FF);
    EXPECT_EQ(text.layouts, 1);
    EXPECT_EQ(text._red, 1);
    EXPECT_EQ(text._blue, 1);
    EXPECT_EQ(solidColours(*text._source), (std::set<std::uint32_t>{0x0000FF}));
    text.set_richText(std::nullopt);
    EXPECT_EQ(text._red, 0);
    EXPECT_EQ(text._blue, 1);
    EXPECT_EQ(solidColours(*text._source), (std::set<std::uint32_t>{0xFFFFFF}));
}

TEST_F(TextTest, WordWrapMeasuresAtTheFieldsFirstWidthAndThenAtTheArea) {
    // Measured at the field's initial 100 pixels when no width is given.
    TextOptions options{{"wordWrap", Dynamic(true)}};
    std::string words = "one two three four five six";
    ASSERT_GT(advance(words), 96);
    OpenText text(words, 0, 0, 0, 0, &options);
    EXPECT_GT(text._field->get_numLines(), 1);
    EXPECT_LE(text.get_width(), 100);
    // A given width wraps there.
    TextOptions narrow{{"wordWrap", Dynamic(true)}};
    OpenText column(words, 0, 0, static_cast<int>(4 + advance("three")), 0, &narrow);
    EXPECT_EQ(column._field->get_numLines(), 6);
    EXPECT_EQ(column.get_height(), static_cast<int>(std::ceil(6 * lineHeight() + 4)));
}

TEST_F(TextTest, FontsTheAssetAccessServesAreFoundAndRegisteredByName) {
    // A library that serves the cozy face under an id of its own.
    class FontLibrary : public platform::AssetLibrary {
    public:
        bool exists(const std::string& id, std::optional<platform::AssetType> type) const override {
            return id == "font/labels.ttf" && (!type || *type == platform::AssetType::FONT);
        }
        std::shared_ptr<platform::Font> getFont(const std::string& id) override {
            ++asked;
            return id == "font/labels.ttf"
                       ? platform::Font::fromFile(test::sourcePath("assets/font/cozy.ttf"))
                       : nullptr;
        }
        int asked = 0;
    };
    auto library = std::make_shared<FontLibrary>();
    platform::Assets::registerLibrary(platform::Assets::DEFAULT_LIBRARY, library);
    TextOptions options{{"font", Dynamic("font/labels.ttf")}};
    OpenText text("labels", 0, 0, 0, 0, &options);
    EXPECT_EQ(text.get_font(), test::COZY_FONT_NAME);
    EXPECT_EQ(platform::Font::fontById("font/labels.ttf")->fontName, test::COZY_FONT_NAME);
    EXPECT_EQ(text._field->getTextFormat().font, test::COZY_FONT_NAME);
    TextOptions again{{"font", Dynamic("font/labels.ttf")}};
    OpenText second("labels", 0, 0, 0, 0, &again);
    EXPECT_EQ(library->asked, 1); // found in the registry the second time
    EXPECT_EQ(countDifferences(*drawn(text), *drawn(second)), 0);
    platform::Assets::registerLibrary(platform::Assets::DEFAULT_LIBRARY, nullptr);
}
