// The one reset returns the platform's statics to their first state: what was said once is said again,
// an injected file fault is gone, the package is unnamed, and the random numbers start over alike.
#include "platform/AtomicFile.h"
#include "platform/Globals.h"
#include "platform/Lib.h"
#include "platform/ReportOnce.h"
#include "platform/TestSeams.h"
#include "support/Reset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <unistd.h>

using namespace platform;

TEST(Reset, ThePlatformsStaticsAreAsAtTheStartAfterIt) {
    EXPECT_TRUE(firstReport("fault", "once"));
    EXPECT_FALSE(firstReport("fault", "once"));
    EXPECT_TRUE(firstReport("other fault", "once")) << "each kind keeps its own keys";
    Lib::setPackage("Company", "File", "com.company.file", "2.0");
    std::string folder = (std::filesystem::temp_directory_path() / "tessolin-reset-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::filesystem::path file = std::filesystem::path(folder) / "store";
    platform::seams::failAtomicWrites(AtomicWriteStep::Write);
    EXPECT_THROW(AtomicFile::write(file, "kept"), std::runtime_error);

    resetGlobals();
    EXPECT_TRUE(firstReport("fault", "once")) << "said again after the reset";
    EXPECT_EQ(Lib::company(), "");
    EXPECT_EQ(Lib::file(), "");
    EXPECT_NO_THROW(AtomicFile::write(file, "kept")) << "no fault is left injected";
    std::filesystem::remove_all(folder);
}

TEST(Reset, TheTestsRandomNumbersStartOverAlike) {
    test::resetEverything();
    const double first = platform::random(), second = platform::random();
    test::resetEverything();
    EXPECT_EQ(platform::random(), first);
    EXPECT_EQ(platform::random(), second);
}
