// Texts' pictures drawn ahead: a text laid out as a kept picture was drawn takes it instead of drawing
// its own, with the same pixels; a text that differs in anything its picture is drawn from draws its own
// and leaves the kept one. A shared picture serves every text of its look.
#include "engine/graphics/Text.h"

#include "GraphicsTestSupport.h"
#include "engine/QRW.h"
#include "platform/BitmapData.h"
#include "support/TestFonts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace quarrow;
using platform::BitmapData;
using platform::Dynamic;

namespace {

// Exposes the protected _source so each test can compare the picture a text shows, by pointer or
// by pixels.
class OpenText : public Text {
public:
    using Text::_source;
    using Text::Text;
};

// Holds every setting the cases vary. By the first test, a difference in any one of them makes a
// text draw its own picture instead of taking the kept one.
struct Look {
    std::string text;
    int size = 16;
    std::string align = "left";
    int leading = 0;
    bool wordWrap = false;
    int width = 0;
};

std::shared_ptr<OpenText> made(const Look& look) {
    TextOptions options{{"size", Dynamic(look.size)},
                        {"align", Dynamic(look.align)},
                        {"leading", Dynamic(look.leading)},
                        {"wordWrap", Dynamic(look.wordWrap)}};
    // Position and height are always 0, and only the width comes from the look, so width is the
    // only part of the area a case can change.
    return std::make_shared<OpenText>(look.text, 0, 0, look.width, 0, &options);
}

class KeptTextPictureTest : public gfxtest::BufferModeTest {
protected:
    void SetUp() override {
        BufferModeTest::SetUp();
        // Registers the test fonts after the base setup, so every text below lays out with the
        // same fonts.
        test::registerTestFonts();
    }
};

} // namespace

TEST_F(KeptTextPictureTest, ATextOfTheSameLookTakesTheKeptPictureAndAnyOtherDrawsItsOwn) {
    const Look kept{"two\nlines", 16, "center", 4, false, 0};
    struct Case {
        const char* name;
        Look look;
        bool takes;
    };
    // Only "the same" matches the kept look in every field. Each other case changes exactly one
    // field.
    const std::vector<Case> cases = {
        {"the same", kept, true},
        {"another text", {"two\nlinez", 16, "center", 4, false, 0}, false},
        {"another size", {"two\nlines", 24, "center", 4, false, 0}, false},
        {"another alignment", {"two\nlines", 16, "right", 4, false, 0}, false},
        {"another leading", {"two\nlines", 16, "center", 6, false, 0}, false},
        {"wrapped", {"two\nlines", 16, "center", 4, true, 0}, false},
        {"a wider area", {"two\nlines", 16, "center", 4, false, 200}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the list before the reference text is made, so that text draws its own picture
        // and cannot take one left by the previous case.
        QRW::keptTextPictures.clear();
        // What the text shows when it draws its own picture.
        const std::vector<std::uint32_t> own = made(c.look)->_source->pixels();
        Text::keepPicture([&] { return made(kept); });
        ASSERT_EQ(QRW::keptTextPictures.size(), 1u);
        auto text = made(c.look);
        // A taken picture leaves the list. So the list is empty exactly when the case's text took
        // it, and still holds it otherwise.
        EXPECT_EQ(QRW::keptTextPictures.empty(), c.takes);
        // Whether taken or drawn, the pixels must match what the text would draw alone.
        EXPECT_EQ(text->_source->pixels(), own);
    }
}

TEST_F(KeptTextPictureTest, ATextTakesAKeptPictureWhenItsNewTextIsLaidOut) {
    Text::keepPicture([] { return made({"later"}); });
    Text::keepPicture([] { return made({"later"}); });
    // Made with empty text, so nothing is taken at construction. Only the layout that set_text
    // triggers can take a picture.
    auto text = made({""});
    text->set_text("later");
    EXPECT_EQ(QRW::keptTextPictures.size(), 1u) << "one taken, the other left for a second such text";
    // The reference text is made after the count check. By the rule above, it takes the second
    // kept picture.
    EXPECT_EQ(text->_source->pixels(), made({"later"})->_source->pixels());
}

TEST_F(KeptTextPictureTest, ASharedPictureIsTakenByEveryTextOfItsLookAndOneLaidOutAgainDrawsItsOwn) {
    // Drawn before sharing, so this reference comes from the text's own drawing and not from the
    // shared picture.
    const std::vector<std::uint32_t> own = made({"7", 40})->_source->pixels();
    Text::sharePicture([] { return made({"7", 40}); });
    ASSERT_EQ(QRW::sharedTextPictures.size(), 1u);
    // Sharing adds to sharedTextPictures only; the kept list is untouched.
    EXPECT_TRUE(QRW::keptTextPictures.empty());
    auto first = made({"7", 40});
    auto second = made({"7", 40});
    auto other = made({"8", 40});
    EXPECT_EQ(first->_source, second->_source) << "one picture for both";
    EXPECT_EQ(first->_source, QRW::sharedTextPictures[0].picture);
    EXPECT_NE(other->_source, first->_source);
    EXPECT_EQ(first->_source->pixels(), own);

    // Laying out new text gives first its own picture, drawn for "1", so the shared picture is not
    // drawn over.
    first->set_text("1");
    EXPECT_NE(first->_source, second->_source);
    EXPECT_EQ(first->_source->pixels(), made({"1", 40})->_source->pixels());
    EXPECT_EQ(second->_source->pixels(), own) << "the shared picture is left as it was";
    first->set_text("7");
    EXPECT_EQ(first->_source->pixels(), own);
    // Unlike a kept picture, a shared one is not removed when a text takes it.
    EXPECT_EQ(QRW::sharedTextPictures.size(), 1u) << "kept for every text to come";
}

TEST_F(KeptTextPictureTest, RichTextKeepsNoPicture) {
    Text::keepPicture([] {
        auto rich = made({"plain"});
        rich->set_richText("<b>bold</b>");
        return rich;
    });
    // The factory's text has rich text set, and nothing reaches the kept list.
    EXPECT_TRUE(QRW::keptTextPictures.empty());
}
