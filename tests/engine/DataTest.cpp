// The save store: the file it writes, how reads convert and default, and that saving is safe
// (atomic, per store, failure reported) while a damaged store reads as empty.
#include "engine/Globals.h"
#include "engine/utils/Data.h"
#include "platform/AtomicFile.h"
#include "platform/TestSeams.h"
#include "support/StorageFixture.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

using platform::AtomicWriteStep;
using quarrow::Data;
using quarrow::Dynamic;
using quarrow::DynamicObject;

namespace {

// Fixture over a temporary application folder, under whose Quarrow folder the stores land;
// saveFile is the file of the store named save when no id is set.
class DataTest : public test::StorageFixture {
protected:
    std::filesystem::path saveFile() const { return appFolder() / "Quarrow" / "save.sol"; }
};

} // namespace

// Writes values of several kinds and checks the exact text that is saved, then reads them back
// from the file alone.
TEST_F(DataTest, SaveWritesTheStoreFileInTheTaggedForm) {
    Data::write("palette", 3);
    Data::write("sfxIsMuted", false);
    Data::write("savedScore", 0);
    Data::write("numberList", Dynamic::Array{2, 8, 5});
    Data::write("currentVPiece", DynamicObject{{"first", 3}, {"second", 4}});
    Data::write("pieces", Dynamic::Array{DynamicObject{
                              {"x", 83.5}, {"y", 100.0}, {"vert", true}, {"first", 3}, {"second", 4}}});
    ASSERT_TRUE(Data::save("save"));
    EXPECT_EQ(
        readFile(saveFile()),
        "oy7:palettei3y10:sfxIsMutedfy10:savedScorezy10:numberListai2i8i5hy13:currentVPieceoy5:firsti3y6:"
        "secondi4gy6:piecesaoy1:xd83.5y1:yd100y4:verttR5i3R6i4ghg");

    // reset empties memory, so everything read next comes from the file.
    Data::reset();
    Data::load("save");
    EXPECT_EQ(Data::readInt("palette"), 3);
    EXPECT_TRUE(Data::read("savedScore").isInt());
    const Dynamic pieces = Data::read("pieces");
    ASSERT_NE(pieces.asArray(), nullptr);
    EXPECT_TRUE(pieces[0]["y"].isFloat()) << "a Float stays a Float through the file";
    EXPECT_EQ(pieces[0]["second"], Dynamic(4));
}

// A store's file path joins the folder, the id and the name; with no name, only the .sol suffix is
// left.
TEST_F(DataTest, StoreNamesFollowThePrefixIdAndDefaultFile) {
    Data::write("k", 1);
    ASSERT_TRUE(Data::save());
    EXPECT_TRUE(std::filesystem::exists(appFolder() / "Quarrow" / ".sol"))
        << "no name: the store \"Quarrow/\"";
    Data::loadData(std::nullopt);
    ASSERT_TRUE(Data::save(Data::DEFAULT_FILE));
    EXPECT_TRUE(std::filesystem::exists(appFolder() / "Quarrow" / "_file.sol"));

    // A non-empty id adds a folder level between Quarrow and the file.
    Data::id = "player";
    ASSERT_TRUE(Data::save("save"));
    EXPECT_TRUE(std::filesystem::exists(appFolder() / "Quarrow" / "player" / "save.sol"));

    // An id or a load name that would climb out of the folder is refused with invalid_argument.
    Data::id = "..";
    EXPECT_THROW(Data::save("save"), std::invalid_argument);
    EXPECT_THROW(Data::load("../../outside"), std::invalid_argument);
}

// One row per kind of stored value, with what each typed read turns it into.
struct ReadCase {
    const char* name;
    std::optional<Dynamic> stored; // nullopt: never written
    int asInt;
    bool asBool; // with readBool's own default, true
    std::string asString;
};

// Lets gtest print a failing row by its name.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class DataReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DataReads, ConvertTheStoredValue) {
    const ReadCase& c = GetParam();
    // The missing row writes nothing, so its reads see no key.
    if (c.stored) Data::write("key", *c.stored);
    EXPECT_EQ(Data::readInt("key"), c.asInt);
    EXPECT_EQ(Data::readBool("key"), c.asBool);
    EXPECT_EQ(Data::readString("key", "default"), c.asString);
}

// Worked rows: 3.9 and −3.9 truncate toward zero to 3 and −3; 1e10, Infinity and the text 1e999
// clamp to INT_MAX; NaN reads as 0 and false; 0.5 reads as 0 and false while 3.9 is true; text
// gives its leading number, so " -7.9e1x" reads −79, yet "abc" is still true; arrays and objects
// answer the string default.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DataReads,
    ::testing::Values(
        ReadCase{"missing", std::nullopt, 0, true, "default"},
        ReadCase{"null", Dynamic(), 0, true, "default"}, ReadCase{"int", 12, 12, true, "12"},
        ReadCase{"intZero", 0, 0, false, "0"}, ReadCase{"float", 3.9, 3, true, "3.9"},
        ReadCase{"negativeFloat", -3.9, -3, true, "-3.9"}, ReadCase{"fraction", 0.5, 0, false, "0.5"},
        ReadCase{"integralFloat", 100.0, 100, true, "100"},
        ReadCase{"nan", std::numeric_limits<double>::quiet_NaN(), 0, false, "NaN"},
        ReadCase{"infinity", std::numeric_limits<double>::infinity(), INT_MAX, true, "Infinity"},
        ReadCase{"minusInfinity", -std::numeric_limits<double>::infinity(), INT_MIN, true, "-Infinity"},
        ReadCase{"beyondInt", 1e10, INT_MAX, true, "1e+10"}, ReadCase{"true", true, 1, true, "true"},
        ReadCase{"false", false, 0, false, "false"}, ReadCase{"numericText", "42abc", 42, true, "42abc"},
        ReadCase{"exponentText", " -7.9e1x", -79, true, " -7.9e1x"},
        ReadCase{"hugeText", "1e999", INT_MAX, true, "1e999"}, ReadCase{"plainText", "abc", 0, true, "abc"},
        ReadCase{"array", Dynamic::Array{1, 2}, 0, true, "default"},
        ReadCase{"object", DynamicObject{{"a", 1}}, 0, true, "default"}),
    [](const auto& info) { return info.param.name; });

// The given default answers both a key never written and a key holding null, but not a stored
// value.
TEST_F(DataTest, ReadAnswersTheDefaultForMissingAndNullKeys) {
    EXPECT_FALSE(Data::readBool("hasFlip", false));
    EXPECT_EQ(Data::readInt("flipCountdown", 5), 5);
    Data::write("pieces", Dynamic());
    EXPECT_EQ(Data::read("pieces", "none"), Dynamic("none"));
    EXPECT_TRUE(Data::read("pieces").isNull());
    Data::write("palette", 2);
    EXPECT_EQ(Data::read("palette", "none"), Dynamic(2));
}

// write changes only memory; load replaces memory from the file, so unsaved keys vanish and
// unsaved values revert.
TEST_F(DataTest, WriteWithoutSaveIsLostOnLoad) {
    Data::write("normalScore", 10);
    ASSERT_TRUE(Data::save("save"));
    Data::write("normalScore", 20);
    Data::write("palette", 4);
    Data::load("save");
    EXPECT_EQ(Data::readInt("normalScore"), 10);
    EXPECT_EQ(Data::read("palette"), Dynamic());
}

TEST_F(DataTest, FailedSaveIsReportedAndKeepsBothTheFileAndTheMemory) {
    Data::write("normalScore", 10);
    ASSERT_TRUE(Data::save("save"));
    const std::string previous = readFile(saveFile());

    Data::write("normalScore", 20);
    // Makes the final rename of the atomic write fail with a permission error, so the new text
    // never replaces the old file.
    platform::seams::failAtomicWrites(AtomicWriteStep::Rename, EACCES);
    testing::internal::CaptureStdout();
    bool saved = true;
    EXPECT_NO_THROW(saved = Data::save("save"));
    std::string trace = testing::internal::GetCapturedStdout();
    // The seam is cleared before the checks so that later saves in this test succeed.
    platform::seams::failAtomicWrites(std::nullopt);

    EXPECT_FALSE(saved);
    EXPECT_NE(trace.find("Could not write SharedObject Quarrow/save: "), std::string::npos) << trace;
    EXPECT_EQ(readFile(saveFile()), previous);
    EXPECT_EQ(Data::readInt("normalScore"), 20) << "memory keeps the unsaved value";
    // Once writes work again, the kept value reaches the file.
    ASSERT_TRUE(Data::save("save"));
    Data::load("save");
    EXPECT_EQ(Data::readInt("normalScore"), 20);
}

// Saving under another name writes that store from memory without changing the file of the loaded
// store.
TEST_F(DataTest, SavingAnotherStoreLeavesTheLoadedOneAlone) {
    Data::write("x", 1);
    ASSERT_TRUE(Data::save("a"));
    Data::load("a");
    ASSERT_TRUE(Data::save("b"));
    Data::reset();
    Data::load("a");
    EXPECT_EQ(Data::readInt("x"), 1);
}

TEST_F(DataTest, OverwriteReplacesTheStoreAndMergeKeepsItsOtherFields) {
    Data::write("x", 1);
    Data::write("y", 2);
    ASSERT_TRUE(Data::save("b"));

    Data::reset();
    Data::write("y", 3);
    Data::write("z", 4);
    // With false the save merges: the file keeps x from before, while y and z come from memory.
    ASSERT_TRUE(Data::save("b", false));
    EXPECT_EQ(readFile(appFolder() / "Quarrow" / "b.sol"), "oy1:xi1y1:yi3y1:zi4g");

    // The plain save overwrites the file, so x is gone.
    ASSERT_TRUE(Data::save("b"));
    EXPECT_EQ(readFile(appFolder() / "Quarrow" / "b.sol"), "oy1:yi3y1:zi4g");
}

TEST_F(DataTest, CorruptStoreLoadsEmptyWithATraceAndIsKeptAtTheNextSave) {
    // A truncated store file.
    writeFile(saveFile(), "oy7:palettei3y10:savedSc");
    testing::internal::CaptureStdout();
    EXPECT_NO_THROW(Data::load("save"));
    std::string trace = testing::internal::GetCapturedStdout();
    // Loading a damaged file does not throw; it traces and leaves the store empty, so reads give
    // their defaults.
    EXPECT_NE(trace.find("Could not unserialize SharedObject: "), std::string::npos) << trace;
    EXPECT_EQ(Data::readInt("palette"), 0);
    EXPECT_FALSE(Data::readBool("hasSeenTutorial", false));

    Data::write("palette", 5);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Data::save("save"));
    // Discards whatever the save prints.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(readFile(saveFile()), "oy7:palettei5g");
    // The damaged text is set aside next to the store under a .bad suffix instead of being lost.
    EXPECT_EQ(readFile(appFolder() / "Quarrow" / "save.sol.bad"), "oy7:palettei3y10:savedSc");
}
