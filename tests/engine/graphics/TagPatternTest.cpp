// The rich-text tag scanner against the regular expression it stands for: the same first match (position,
// length, both groups) and the same global replacement on a table of telling cases and on many short
// random strings over the characters that matter; and no trouble with texts far too long for a
// backtracking engine.
#include "engine/graphics/TagPattern.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

// The reference engine's own header trips GCC's uninitialised-use analysis under the sanitizers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

using quarrow::TagPattern;

namespace {

// Built once on first use and shared, since each call of sameAsRegex runs the expression twice and
// the random test makes 20,000 such calls.
const std::regex& pattern() {
    // Group 1, the tag, is one or more characters other than '>'. Group 2, the content, is one or
    // more characters, none of them any of ( ? : < / ). Any closing tag then ends the match. So
    // "<b>1/2</b>" has no match, and "<b>Hi</i>" matches with tag "b".
    static const std::regex re("<([^>]+)>([^(?:</)]+)</[^>]+>");
    return re;
}

::testing::AssertionResult sameAsRegex(const std::string& text) {
    std::smatch expected;
    // regex_search gives the leftmost match, and TagPattern::search must agree on whether there is
    // one and, when there is, on its offset, length and both groups.
    bool found = std::regex_search(text, expected, pattern());
    auto actual = TagPattern::search(text);
    if (found != actual.has_value())
        return ::testing::AssertionFailure() << "found " << actual.has_value() << " instead of " << found;
    if (found) {
        if (actual->position != static_cast<std::size_t>(expected.position(0)) ||
            actual->length != static_cast<std::size_t>(expected.length(0)) ||
            actual->tag != expected.str(1) || actual->content != expected.str(2))
            return ::testing::AssertionFailure()
                   << "match at " << actual->position << "+" << actual->length << " (" << actual->tag << ", "
                   << actual->content << ") instead of " << expected.position(0) << "+" << expected.length(0)
                   << " (" << expected.str(1) << ", " << expected.str(2) << ")";
    }
    // "$2" keeps only each match's content, matching left to right without overlap. For example,
    // "<b><i>x</i></b>" becomes "<b>x</b>": the content cannot begin at '<', so only the inner
    // pair matches.
    std::string replaced = std::regex_replace(text, pattern(), "$2");
    if (TagPattern::replaceAll(text) != replaced)
        return ::testing::AssertionFailure()
               << "replaced to \"" << TagPattern::replaceAll(text) << "\" instead of \"" << replaced << "\"";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(TagPattern, MatchesWhatTheExpressionMatches) {
    for (const char* text : {
             "<b>Hi</b> there",
             "no tags",
             "",
             "<b>1/2</b>",
             "<b>Hi</i> there",
             "<b></b>",
             "<>x</b>",
             "<b>x</>",
             "<b>x</b",
             "<<b>x</b>",
             "<b>>x</b>",
             "<b>a(b</b>",
             "<b>a:b</b> <i>c</i>",
             "<b><i>x</i></b>",
             "a<b c>d e</f g>h",
             "<b>x</b></b>y</b>",
             "<b>\nx\n</b\n>",
             "<\xC3\xA9>\xC3\xA9</\xC3\xA9>",
             "<a>1</a><b>2</b><c>3?</c><d>4</d>",
             "x</b>y<b>z",
             "<b>x<</b>",
         }) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(sameAsRegex(text));
    }
    auto m = TagPattern::search("ab <b>Hi</b> cd");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->position, 3u);
    EXPECT_EQ(m->length, 9u);
    EXPECT_EQ(m->tag, "b");
    EXPECT_EQ(m->content, "Hi");
    // The second argument is where the search starts; from 4, past the '<' at 3, no tag starts, so
    // there is no match.
    EXPECT_FALSE(TagPattern::search("ab <b>Hi</b> cd", 4));
}

TEST(TagPattern, AgreesWithTheExpressionOnRandomShortTexts) {
    // '<', '>' and '/' appear twice so they are drawn twice as often, next to the characters the
    // content excludes and a newline.
    const std::string alphabet = "<<>>//ab ()?:\n";
    // A fixed seed makes every run test the same texts, so a failure repeats.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    // Lengths run from 0 to 16 inclusive, so the empty text is drawn too.
    std::uniform_int_distribution<int> length(0, 16);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text.push_back(alphabet[pick(random)]);
        // ASSERT stops at the first text on which the two disagree and prints it.
        ASSERT_TRUE(sameAsRegex(text)) << "text \"" << text << "\"";
    }
}

TEST(TagPattern, LongTextsNeedNoDeepStack) {
    // The reference expression is not run on texts this long; only TagPattern::search and
    // replaceAll are.
    std::string content(2'000'000, 'x');
    std::string text = "<b>" + content + "</b>";
    auto m = TagPattern::search(text);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->content.size(), content.size());

    std::string many, expected;
    for (int i = 0; i < 100'000; ++i) {
        many += "<b>x</b> ";
        expected += "x ";
    }
    // Each "<b>x</b> " turns into "x ", so the result is 100,000 copies of "x ".
    EXPECT_TRUE(TagPattern::replaceAll(many) == expected); // not printed: far too long
    // Unclosed tags everywhere: still one pass.
    std::string unclosed(1'000'000, '<');
    unclosed.push_back('>');
    EXPECT_FALSE(TagPattern::search(unclosed));
}
