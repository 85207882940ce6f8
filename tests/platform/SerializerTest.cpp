// The tagged text form: exact texts for every kind, back-references, and a reader that refuses broken
// or hostile text with a clear error instead of crashing or exhausting memory.
#include "platform/Serializer.h"
#include "platform/Unserializer.h"

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <unistd.h>

using platform::Dynamic;
using platform::DynamicObject;
using platform::SerializationError;
using platform::Serializer;
using platform::Unserializer;

namespace {

// Strings are numbered in the order they first appear, so R5 and R6 refer back to "first" and
// "second" (palette is 0, sfxIsMuted 1, and so on) instead of repeating them.
constexpr const char* GOLDEN =
    "oy7:palettei3y10:sfxIsMutedfy10:savedScorezy10:numberListai2i8i5hy13:currentVPieceoy5:firsti3y6:"
    "secondi4gy6:piecesaoy1:xd83.5y1:yd100y4:verttR5i3R6i4ghg";

// Builds an array Dynamic from a braced list of elements.
Dynamic array(std::initializer_list<Dynamic> elements) {
    return Dynamic(Dynamic::Array(elements));
}

// Objects nested levels deep, each the value of the field "a" of the one around it, never closed.
std::string deepObjects(int levels) {
    // "oy1:a" opens an object and names its field "a" as string 0; each "oR0" opens another object
    // whose first field is again "a" by reference, e.g. levels 3 gives "oy1:aoR0oR0".
    std::string text = "oy1:a";
    for (int i = 1; i < levels; ++i)
        text += "oR0";
    return text;
}

} // namespace

// Both the read value and the hand-built object must write the golden text exactly, which holds
// only if fields are written in the order they were set.
TEST(Serializer, GoldenTextDecodesToTheStoreAndEncodesByteForByte) {
    Dynamic value = Unserializer::run(GOLDEN);

    // Fields are listed in the order the golden text holds them, since writing follows insertion
    // order even though equality ignores it.
    DynamicObject piece{{"x", 83.5}, {"y", 100.0}, {"vert", true}, {"first", 3}, {"second", 4}};
    DynamicObject expected{{"palette", 3},
                           {"sfxIsMuted", false},
                           {"savedScore", 0},
                           {"numberList", array({2, 8, 5})},
                           {"currentVPiece", DynamicObject{{"first", 3}, {"second", 4}}},
                           {"pieces", array({piece})}};
    EXPECT_EQ(value, Dynamic(expected));
    // d100 has no decimal point, yet it must read back as a Float, not an Int.
    EXPECT_TRUE(value["pieces"][0]["y"].isFloat()) << "d100 stays a Float";
    EXPECT_TRUE(value["palette"].isInt());
    EXPECT_EQ(Serializer::run(value), GOLDEN);
    EXPECT_EQ(Serializer::run(expected), GOLDEN);
}

// One round-trip case: a name used as the test name, a value, and the exact text that value must
// write.
struct KindCase {
    const char* name;
    Dynamic value;
    std::string text;
};

// Lets gtest print only the case name in failure messages instead of the bytes of the value.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

class SerializerKinds : public ::testing::TestWithParam<KindCase> {};

// The kind is checked as well as equality, so a value that reads back as another kind fails here.
TEST_P(SerializerKinds, WritesTheTextAndReadsTheSameValueBack) {
    const KindCase& c = GetParam();
    EXPECT_EQ(Serializer::run(c.value), c.text);
    Dynamic back = Unserializer::run(c.text);
    EXPECT_EQ(back, c.value);
    EXPECT_EQ(back.kind(), c.value.kind());
}

// Zero Int writes as z; -0.0 keeps its sign; NaN and the infinities have their own tags; string
// lengths count the escaped bytes, so "a b" becomes a%20b of length 5; a single null in an array
// is n, while two or more in a row become a run such as u3; repeated strings and field names
// become R references.
INSTANTIATE_TEST_SUITE_P(
    AllTags, SerializerKinds,
    ::testing::Values(
        KindCase{"null", Dynamic(), "n"}, KindCase{"true", true, "t"}, KindCase{"false", false, "f"},
        KindCase{"intZero", 0, "z"}, KindCase{"int", 42, "i42"}, KindCase{"negativeInt", -7, "i-7"},
        KindCase{"intMax", INT_MAX, "i2147483647"}, KindCase{"intMin", INT_MIN, "i-2147483648"},
        KindCase{"floatZero", 0.0, "d0"}, KindCase{"negativeZero", -0.0, "d-0"},
        KindCase{"float", 83.5, "d83.5"}, KindCase{"integralFloat", 100.0, "d100"},
        KindCase{"tenth", 0.1, "d0.1"}, KindCase{"large", 1e20, "d1e+20"},
        KindCase{"small", -2.5e-7, "d-2.5e-07"},
        KindCase{"fifteenDigits", 123456.789012345, "d123456.789012345"},
        KindCase{"nan", std::numeric_limits<double>::quiet_NaN(), "k"},
        KindCase{"infinity", std::numeric_limits<double>::infinity(), "p"},
        KindCase{"minusInfinity", -std::numeric_limits<double>::infinity(), "m"},
        KindCase{"emptyString", "", "y0:"}, KindCase{"space", "a b", "y5:a%20b"},
        KindCase{"plainCharacters", "AZaz09!'()*-._", "y14:AZaz09!'()*-._"},
        KindCase{"percentAndSlash", "%/+", "y9:%25%2F%2B"},
        KindCase{"utf8", "\xC3\xA9t\xC3\xA9", "y13:%C3%A9t%C3%A9"},
        KindCase{"nulByte", std::string("a\0b", 3), "y5:a%00b"},
        KindCase{"emptyArray", Dynamic::array(), "ah"},
        KindCase{"oneNull", array({1, Dynamic(), 2}), "ai1ni2h"},
        KindCase{"nullRun", array({Dynamic(), Dynamic(), Dynamic()}), "au3h"},
        KindCase{"trailingRun", array({1, Dynamic(), Dynamic()}), "ai1u2h"},
        KindCase{"emptyObject", Dynamic::object(), "og"},
        KindCase{"nested", DynamicObject{{"a", array({DynamicObject{{"b", true}}})}}, "oy1:aaoy1:btghg"},
        KindCase{"repeatedValue", array({"x", "x", "y", "x"}), "ay1:xR0y1:yR0h"},
        KindCase{"fieldNameAsValue", DynamicObject{{"a", "a"}}, "oy1:aR0g"},
        KindCase{"fieldNameInRecords", array({DynamicObject{{"first", 1}}, DynamicObject{{"first", 2}}}),
                 "aoy5:firsti1goR0i2gh"}),
    [](const auto& info) { return info.param.name; });

// Switches to a German locale (decimal comma), compiling one into folder when none is installed.
static bool useDecimalCommaLocale(const std::filesystem::path& folder) {
    // Two common spellings of an installed German locale are tried before one is built.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "de_DE.utf8")) return true;
    std::filesystem::create_directories(folder);
    std::string command =
        "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    // system returns -1 only when no shell could run; a localedef that fails shows up instead as
    // setlocale failing below.
    if (std::system(command.c_str()) == -1) return false;
    ::setenv("LOCPATH", folder.c_str(), 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

TEST(Serializer, NumbersAreWrittenAlikeInEveryLocale) {
    // The name returned by setlocale may be overwritten by later calls, so it is copied into saved
    // before switching.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    std::string saved = previous ? previous : "C";
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tessolin-locale-" + std::to_string(::getpid()));
    bool switched = useDecimalCommaLocale(folder);
    // Printed under the switched locale, this shows whether a decimal comma is really in force; it
    // is checked only after the locale is restored.
    char printed[16] = "";
    std::snprintf(printed, sizeof printed, "%.1f", 83.5);
    std::string text = Serializer::run(83.5);
    Dynamic back = Unserializer::run("d0.25");
    // The locale and LOCPATH are restored and the folder removed before any check or skip, so
    // later tests never run under the German locale.
    std::setlocale(LC_ALL, saved.c_str());
    ::unsetenv("LOCPATH");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (!switched) GTEST_SKIP() << "no locale with a decimal comma could be made";

    EXPECT_STREQ(printed, "83,5") << "the locale is in force";
    EXPECT_EQ(text, "d83.5");
    EXPECT_EQ(back, Dynamic(0.25));
}

TEST(Serializer, ExtremeFloatsStayReadable) {
    // 15 digits round the largest double up past the range; the text must still read back.
    double max = std::numeric_limits<double>::max();
    // Printed with 15 significant digits, the largest double rounds up to 1.79769313486232e+308,
    // which lies above the range and so reads back as infinity; the smallest denormal reads back
    // as some positive number.
    std::string text = Serializer::run(array({max, -max, std::numeric_limits<double>::denorm_min()}));
    EXPECT_EQ(text, "ad1.79769313486232e+308d-1.79769313486232e+308d4.94065645841247e-324h");
    Dynamic back = Unserializer::run(text);
    EXPECT_EQ(back[0].asNumber(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(back[1].asNumber(), -std::numeric_limits<double>::infinity());
    EXPECT_GT(back[2].asNumber(), 0.0);
    // A value too small to represent reads as zero, and a leading plus is accepted for floats
    // though not for ints.
    EXPECT_EQ(Unserializer::run("d1e-999"), Dynamic(0.0));
    EXPECT_EQ(Unserializer::run("d+5"), Dynamic(5.0));
}

TEST(Serializer, ValuesInOneTextShareTheirStrings) {
    // One writer for several values shares one string table: "name" becomes string 0, so the
    // object's field name is written as R0.
    Serializer writer;
    writer.serialize("name");
    writer.serialize(DynamicObject{{"name", 1}});
    EXPECT_EQ(writer.toString(), "y4:nameoR0i1g");

    // The reader resolves that R0 against the table built while reading the first value, so both
    // values must be read from the same reader in order.
    Unserializer reader(writer.toString());
    EXPECT_EQ(reader.unserialize(), Dynamic("name"));
    EXPECT_EQ(reader.unserialize(), Dynamic(DynamicObject{{"name", 1}}));
    EXPECT_EQ(reader.position(), writer.toString().size());
}

TEST(Serializer, BytesAfterTheValueAreIgnored) {
    // The reader stops after "og" and leaves the rest unread, as the position of 2 shows.
    Unserializer reader("ogtrailing");
    EXPECT_EQ(reader.unserialize(), Dynamic::object());
    EXPECT_EQ(reader.position(), 2u);
}

TEST(Serializer, NestingUpToTheLimitRoundTripsAndBeyondItIsRefused) {
    // MAX_DEPTH arrays nested inside each other, opened by a and closed by h, is the deepest text
    // accepted.
    std::string deepest =
        std::string(Unserializer::MAX_DEPTH, 'a') + std::string(Unserializer::MAX_DEPTH, 'h');
    Dynamic value = Unserializer::run(deepest);
    EXPECT_EQ(Serializer::run(value), deepest);

    Dynamic tooDeep = Dynamic::Array{value};
    // Wrapping once more gives one level beyond the limit, which the writer refuses as well.
    EXPECT_THROW(Serializer::run(tooDeep), SerializationError);
}

TEST(Serializer, DuplicateFieldNamesKeepTheLastValue) {
    // R0 names field "a" a second time with 3; the later value wins and "a" keeps its first place.
    Dynamic value = Unserializer::run("oy1:ai1y1:bi2R0i3g");
    EXPECT_EQ(value, Dynamic(DynamicObject{{"a", 3}, {"b", 2}}));
    EXPECT_EQ(value.asObject()->fieldNames(), (std::vector<std::string>{"a", "b"}));
}

// A text the reader must refuse, with a piece of the message its error must contain.
struct BrokenCase {
    const char* name;
    std::string text;
    std::string message;
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

class SerializerBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(SerializerBroken, IsRefusedWithAClearError) {
    const BrokenCase& c = GetParam();
    // FAIL records a fatal failure and returns rather than throwing, so it is not swallowed by the
    // SerializationError handler below.
    try {
        Unserializer::run(c.text);
        // Only the first 80 bytes are shown, since some inputs are 200000 bytes long.
        FAIL() << "no error for " << c.text.substr(0, 80);
    } catch (const SerializationError& error) {
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("at position"), std::string::npos) << error.what();
    }
}

// Lowercase r and a u outside an array are unknown tags; nullRunHuge has a count that fits an
// integer but passes the null limit, while nullRunOverflow passes the integer range; the
// 200000-level cases lie far beyond MAX_DEPTH and must be stopped by the depth check.
INSTANTIATE_TEST_SUITE_P(
    Inputs, SerializerBroken,
    ::testing::Values(BrokenCase{"empty", "", "Unexpected end of data"},
                      BrokenCase{"truncatedArray", "ai1", "end of data in an array"},
                      BrokenCase{"truncatedObject", "oy1:ai1", "end of data in an object"},
                      BrokenCase{"missingFieldValue", "oy1:a", "Unexpected end of data"},
                      BrokenCase{"truncatedGolden", std::string(GOLDEN).substr(0, 60), "end of data"},
                      BrokenCase{"unknownTag", "x", "Unknown tag 'x'"},
                      BrokenCase{"unknownBinaryTag", "\x01", "Unknown tag byte 0x01"},
                      BrokenCase{"objectReference", "ar0h", "Unknown tag 'r'"},
                      BrokenCase{"nullRunOutsideArray", "u3", "Unknown tag 'u'"},
                      BrokenCase{"closerWithoutOpener", "h", "Unknown tag 'h'"},
                      BrokenCase{"fieldNameNotString", "oi1i2g", "Field name expected"},
                      BrokenCase{"intWithoutDigits", "i", "Invalid integer"},
                      BrokenCase{"intNotANumber", "iabc", "Invalid integer"},
                      BrokenCase{"intPlusSign", "i+5", "Invalid integer"},
                      BrokenCase{"intTooLarge", "i2147483648", "32-bit range"},
                      BrokenCase{"intTooSmall", "i-2147483649", "32-bit range"},
                      BrokenCase{"intHuge", "i99999999999999999999999", "32-bit range"},
                      BrokenCase{"floatEmpty", "d", "Invalid number"},
                      BrokenCase{"floatWord", "dnan", "Invalid number"},
                      BrokenCase{"floatTwoPoints", "d1.2.3", "Invalid number"},
                      BrokenCase{"floatTwoSigns", "d--1", "Invalid number"},
                      BrokenCase{"floatPlusMinus", "d+-1", "Invalid number"},
                      BrokenCase{"floatBareExponent", "d1e", "Invalid number"},
                      BrokenCase{"stringNoLength", "y", "Invalid string length"},
                      BrokenCase{"stringNegativeLength", "y-1:", "Invalid string length"},
                      BrokenCase{"stringNoColon", "y5ab", "Missing ':'"},
                      BrokenCase{"stringBeyondEnd", "y5:ab", "beyond the end"},
                      BrokenCase{"stringHugeLength", "y99999999999999999999999:", "string length too large"},
                      BrokenCase{"escapeTruncated", "y2:%4", "Invalid escape"},
                      BrokenCase{"escapeNotHex", "y3:%G1", "Invalid escape"},
                      BrokenCase{"escapeAlone", "y1:%", "Invalid escape"},
                      BrokenCase{"referenceFirst", "R0", "not yet read"},
                      BrokenCase{"referenceAhead", "ay1:aR1h", "not yet read"},
                      BrokenCase{"referenceNegative", "R-1", "Invalid string reference"},
                      BrokenCase{"referenceHuge", "R99999999999999999999999", "string reference too large"},
                      BrokenCase{"nullRunHuge", "au99999999999h", "Null run too long"},
                      BrokenCase{"nullRunOverflow", "au99999999999999999999999h", "null run too large"},
                      BrokenCase{"nullRunNoCount", "auh", "Invalid null run"},
                      BrokenCase{"nestingOneTooDeep", std::string(Unserializer::MAX_DEPTH + 1, 'a'),
                                 "nested deeper"},
                      BrokenCase{"nestingDeepObjects", deepObjects(200000), "nested deeper"},
                      BrokenCase{"nestingVeryDeepArrays", std::string(200000, 'a'), "nested deeper"}),
    [](const auto& info) { return info.param.name; });

TEST(Serializer, ShortTextsCannotExpandBeyondTheMemoryLimit) {
    // One long string referenced many times, and many null runs: each would make gigabytes.
    std::string longString = "y100000:" + std::string(100000, 'x');
    // A 100000-byte string referenced 1000 more times would expand to about 100 million bytes from
    // roughly 100 KB of text.
    std::string references = "a" + longString;
    for (int i = 0; i < 1000; ++i)
        references += "R0";
    references += "h";
    EXPECT_THROW(Unserializer::run(references), SerializationError);

    // 1000 runs of 900000 nulls would make 900 million array elements from about 8 KB of text.
    std::string runs = "a";
    for (int i = 0; i < 1000; ++i)
        runs += "u900000";
    runs += "h";
    EXPECT_THROW(Unserializer::run(runs), SerializationError);

    // The second argument sets a smaller memory budget; three Dynamic sizes are not enough to read
    // this array of three ints.
    Unserializer small("ai1i2i3h", 3 * sizeof(Dynamic));
    EXPECT_THROW(small.unserialize(), SerializationError);
}

// Nulls in arrays cost memory and time without costing text; a text may hold only so many, counted over
// all its arrays, so that a short text stays cheap to read. The writer keeps to the same count.
TEST(Serializer, NullsInArraysAreBoundedAlikeForTheReaderAndTheWriter) {
    // A run of most - 2, one int and a run of 2 hold exactly most nulls in most + 1 elements; the
    // writer must reproduce the same text, so it also accepts exactly the limit.
    const std::size_t most = Unserializer::MAX_NULLS;
    const std::string atMost = "au" + std::to_string(most - 2) + "i1u2h";
    Dynamic value = Unserializer::run(atMost);
    ASSERT_EQ(value.asArray()->size(), most + 1);
    EXPECT_EQ(Serializer::run(value), atMost);

    struct Case {
        const char* name;
        std::string text;
    };
    // Each text holds more nulls than the limit, whether in one run, spread over two inner arrays,
    // or as a run plus a single n.
    const Case beyond[] = {
        {"one long run", "au" + std::to_string(most + 1) + "h"},
        {"runs across arrays",
         "aau" + std::to_string(most / 2 + 1) + "hau" + std::to_string(most / 2) + "hh"},
        {"a run and a single null", "au" + std::to_string(most) + "i1nh"},
        {"the 1.3 million nulls once slow to fuzz", "au1300000h"},
    };
    for (const Case& c : beyond) {
        try {
            Unserializer::run(c.text);
            ADD_FAILURE() << c.name << " was read";
        } catch (const SerializationError& error) {
            EXPECT_NE(std::string(error.what()).find("nulls"), std::string::npos)
                << c.name << ": " << error.what();
        }
    }
    // A default Dynamic is null, so this array holds most + 1 nulls, one more than the writer
    // allows.
    Dynamic::Array tooMany(most + 1);
    EXPECT_THROW(Serializer::run(Dynamic(tooMany)), SerializationError);
}

// Accessors of the wrong kind return their fallback, indexing a missing field or an index out of
// range or below zero returns null, and get returns nullptr for a missing field.
TEST(Dynamic, AccessorsAnswerTheirFallbackForOtherKinds) {
    Dynamic record = DynamicObject{{"n", 3}, {"x", 2.5}, {"s", "text"}, {"list", array({1, 2})}};
    EXPECT_EQ(record["n"].asInt(), 3);
    EXPECT_EQ(record["x"].asInt(-1), -1) << "a Float is not an Int";
    EXPECT_EQ(record["n"].asNumber(), 3.0);
    EXPECT_EQ(record["s"].asString(), "text");
    EXPECT_EQ(record["n"].asString("none"), "none");
    EXPECT_TRUE(record["missing"].isNull());
    EXPECT_EQ(record.get("missing"), nullptr);
    EXPECT_EQ(record["list"][1], Dynamic(2));
    EXPECT_TRUE(record["list"][5].isNull());
    EXPECT_TRUE(record["list"][-1].isNull());
    EXPECT_EQ(record["n"].asArray(), nullptr);
    EXPECT_FALSE(record["s"].asBool(false));
    EXPECT_NE(Dynamic(1), Dynamic(1.0)) << "Int and Float are distinct kinds";
}

TEST(Dynamic, ObjectKeepsFieldOrderAndFindsFieldsAtAnySize) {
    DynamicObject object;
    for (int i = 0; i < 40; ++i)
        object.set("f" + std::to_string(i), i);
    // Setting an existing field again replaces its value but keeps its position among the field
    // names.
    object.set("f3", "again");
    EXPECT_EQ(object.fieldNames()[3], "f3") << "a field set again keeps its place";
    // remove reports whether the field was there, so a second removal returns false.
    EXPECT_TRUE(object.remove("f10"));
    EXPECT_FALSE(object.remove("f10"));
    // The copy must still find every remaining field by name, including the one set again and the
    // last one added.
    DynamicObject copy = object;
    for (int i = 0; i < 40; ++i) {
        std::string name = "f" + std::to_string(i);
        ASSERT_EQ(copy.has(name), i != 10) << name;
    }
    EXPECT_EQ(*copy.get("f39"), Dynamic(39));
    EXPECT_EQ(*copy.get("f3"), Dynamic("again"));
    EXPECT_EQ(copy.size(), 39u);

    DynamicObject a{{"x", 1}, {"y", 2}};
    DynamicObject b{{"y", 2}, {"x", 1}};
    EXPECT_EQ(a, b) << "order does not matter for equality";
}
