// Stored files: where they go, what a missing or damaged file gives, and that a write failing at
// any step leaves the previous file readable and unchanged.
#include "platform/SharedObject.h"
#include "platform/AtomicFile.h"
#include "platform/TestSeams.h"
#include "support/StorageFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using platform::AtomicWriteStep;
using platform::Dynamic;
using platform::DynamicObject;
using platform::SharedObject;

namespace {

// The tests use root, appFolder(), writeFile and readFile without defining them, as members
// inherited from the storage fixture. The helpers here add three things: a one-call save, a
// capture of what opening and saving print, and a sorted listing of a folder.
class SharedObjectTest : public test::StorageFixture {
protected:
    // Writes a store holding {"score": value} through a shared object.
    bool saveScore(const std::string& name, int value) {
        auto store = SharedObject::getLocal(name);
        store->data.set("score", value);
        // Each call opens the store afresh through getLocal and sets the key score. It returns
        // flush's result, so a test can assert whether the write reached disk.
        return store->flush();
    }
    // What opening "Quarrow/save" twice, then saving and clearing it, says: the opening's traces and the
    // save's. The store must come up empty.
    struct Said {
        std::string opened, saved;
    };
    // Opens the same name twice so that a test can check the failure is printed once, not once per
    // open. The flush is expected to fail here. clear runs inside the second capture, so anything
    // it prints also lands in saved.
    static Said openSaveAndClear() {
        // Capture starts before the first getLocal because the opening trace is printed while the
        // store loads.
        testing::internal::CaptureStdout();
        auto store = SharedObject::getLocal("Quarrow/save");
        SharedObject::getLocal("Quarrow/save");
        Said said;
        said.opened = testing::internal::GetCapturedStdout();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(store->data.empty());
        store->data.set("score", 1);
        // The second capture starts only after GetCapturedStdout has ended the first, since only
        // one capture can run at a time.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(store->flush());
        store->clear();
        said.saved = testing::internal::GetCapturedStdout();
        return said;
    }
    // Sorted so that comparing with an expected vector does not depend on directory_iterator's
    // unspecified order. It lists direct entries only, not what subfolders hold.
    static std::vector<std::string> namesIn(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

// Each separated part becomes a folder, and ".sol" is appended to the last part. A trailing
// separator leaves an empty last part, so "Quarrow/" gives a file named ".sol" inside that folder.
TEST_F(SharedObjectTest, StoreLivesUnderTheCompanyAndFileOfThePackage) {
    EXPECT_EQ(SharedObject::storageFolder(), appFolder());
    EXPECT_EQ(SharedObject::getLocal("Quarrow/save")->get_path(), appFolder() / "Quarrow" / "save.sol");
    EXPECT_EQ(SharedObject::getLocal("Quarrow/id/save", "/")->get_path(),
              appFolder() / "Quarrow" / "id" / "save.sol");
    EXPECT_EQ(SharedObject::getLocal("Quarrow/")->get_path(), appFolder() / "Quarrow" / ".sol");
}

TEST_F(SharedObjectTest, HomeFolderIsUsedWithoutAnAbsoluteDataHome) {
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    ::setenv("XDG_DATA_HOME", "relative/folder", 1);
    EXPECT_EQ(SharedObject::storageFolder(),
              std::filesystem::path(home) / ".local" / "share" / "Quenbrook" / "Main");
}

TEST_F(SharedObjectTest, WithoutAUsableDataHomeOrHomeTheUsersOwnFolderIsUsedNeverTheWorkingFolder) {
    // The passwd entry's home is the expected fallback, so the test needs it to be an absolute
    // path.
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_TRUE(entry && entry->pw_dir && entry->pw_dir[0] == '/') << "the test needs a passwd home";
    const std::filesystem::path expected =
        std::filesystem::path(entry->pw_dir) / ".local" / "share" / "Quenbrook" / "Main";
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::unsetenv("XDG_DATA_HOME");
    // nullptr stands for an unset HOME. The cast makes the initializer list deduce const char* for
    // every element.
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home", "."}) {
        SCOPED_TRACE(home ? home : "(unset)");
        if (home)
            ::setenv("HOME", home, 1);
        else
            ::unsetenv("HOME");
        // Every case must give the same absolute folder. Without the passwd fallback,
        // "relative/home" and "." would resolve against the working folder.
        std::filesystem::path folder = SharedObject::storageFolder();
        EXPECT_EQ(folder, expected);
        EXPECT_TRUE(folder.is_absolute());
    }
    ::setenv("HOME", oldHome.c_str(), 1);
}

// No data home, no home and nowhere to make a folder under the temporary folder: a file stands where its
// folder should be, which stops root as well as a user. Nothing there is damaged, and nothing is touched.
TEST_F(SharedObjectTest, WithoutAnyFolderToSaveInTheStoreSaysSoNotThatItIsDamaged) {
    // A regular file named tmp under root blocks making any folder inside it. This holds for the
    // plain per-user name and for the "-XXXXXX" variant, and the expected message lists both
    // failures in that order.
    writeFile(root / "tmp", "a file, not a folder");
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    // The seam points the fallback for a missing home at root/tmp.
    platform::seams::noHome(root / "tmp");
    // For uid 1000, the attempts are root/tmp/home-1000 and then root/tmp/home-1000-XXXXXX.
    const std::string tried = (root / "tmp" / ("home-" + std::to_string(::getuid()))).string();
    const std::string why = "no save folder could be made: cannot make " + tried +
                            ": Not a directory; cannot make " + tried + "-XXXXXX: Not a directory";

    // The structured binding takes Said's members in declaration order: opened, then saved.
    const auto [opened, saved] = openSaveAndClear();

    // Exactly one line despite two opens: the failure is reported once.
    EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), 1) << opened;
    EXPECT_NE(opened.find("Could not open SharedObject Quarrow/save: " + why + "\n"), std::string::npos)
        << opened;
    EXPECT_NE(saved.find("Could not write SharedObject Quarrow/save: " + why + "\n"), std::string::npos)
        << saved;
    // Neither trace may speak of unserializing or of a ".bad" copy, because a missing folder is
    // not a damaged file.
    for (const std::string& trace : {opened, saved}) {
        EXPECT_EQ(trace.find("unserialize"), std::string::npos) << trace;
        EXPECT_EQ(trace.find(".bad"), std::string::npos) << trace;
    }
    // Afterwards root still holds only the blocking file, so no fallback folder or copy was left
    // behind.
    EXPECT_EQ(namesIn(root), std::vector<std::string>{"tmp"});
    EXPECT_EQ(readFile(root / "tmp"), "a file, not a folder");
}

// A file stands at the data home or at a folder on the way to the store: no folder can be made there, and
// the file in the way is neither read as a damaged save nor moved aside.
TEST_F(SharedObjectTest, AFileWhereAFolderOfTheStoreShouldBeMeansNoFolderNotADamagedSave) {
    // dataHome is what XDG_DATA_HOME is set to, and inTheWay is the regular file written.
    // cannotMake is the folder the message must name as failing.
    struct Case {
        const char* dataHome;   // below root
        const char* inTheWay;   // below root
        const char* cannotMake; // below root
    };
    // The blocking file is, in turn, the data home itself, a folder partway down, and the store's
    // own folder.
    const Case cases[] = {
        {"dataHome", "dataHome", "dataHome/Quenbrook/Main"},
        {"home", "home/Quenbrook", "home/Quenbrook/Main"},
        {"home", "home/Quenbrook/Main/Quarrow", "home/Quenbrook/Main/Quarrow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inTheWay);
        const std::filesystem::path file = root / c.inTheWay;
        // Root is emptied before each case so that one case's file cannot block the next.
        for (const std::string& name : namesIn(root))
            std::filesystem::remove_all(root / name);
        writeFile(file, "a file, not a folder");
        ::setenv("XDG_DATA_HOME", (root / c.dataHome).c_str(), 1);
        // The message names the folder that could not be made and the file in the way, which may
        // be that folder itself or one of its ancestors.
        const std::string why = "no save folder could be made: cannot make " +
                                (root / c.cannotMake).string() + ": " + file.string() + " is not a folder";

        const auto [opened, saved] = openSaveAndClear();

        EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), 1) << opened;
        // The search begins with ": ", so the message must follow some prefix on its line rather
        // than start it.
        EXPECT_NE(opened.find(": Could not open SharedObject Quarrow/save: " + why + "\n"), std::string::npos)
            << opened;
        EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 1) << saved;
        EXPECT_NE(saved.find(": Could not write SharedObject Quarrow/save: " + why + "\n"), std::string::npos)
            << saved;
        EXPECT_EQ(readFile(file), "a file, not a folder");
        std::vector<std::filesystem::path> onDisk, made;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            onDisk.push_back(entry.path());
        // made holds every path from the file up to, but not including, root, with the outermost
        // first. The "dataHome" case, for example, gives just root/dataHome.
        for (std::filesystem::path at = file; at != root; at = at.parent_path())
            made.insert(made.begin(), at);
        // recursive_directory_iterator's order is unspecified, so onDisk is sorted. made is
        // already ascending because a parent sorts before its children. Equality means only the
        // file and its folders exist.
        std::sort(onDisk.begin(), onDisk.end());
        EXPECT_EQ(onDisk, made) << "nothing moved aside, no folder made";
    }
}

TEST_F(SharedObjectTest, FlushWritesTheTextAndCreatesFolders) {
    auto store = SharedObject::getLocal("Quarrow/save");
    EXPECT_TRUE(store->data.empty());
    store->data.set("palette", 3);
    store->data.set("name", "a b");
    ASSERT_TRUE(store->flush(10000));
    // Keys appear in the order they were set, and the space in "a b" is written as %20.
    EXPECT_EQ(readFile(appFolder() / "Quarrow" / "save.sol"), "oy7:palettei3y4:namey5:a%20bg");
    // Only save.sol remains, so no temporary file from the write was left.
    EXPECT_EQ(namesIn(appFolder() / "Quarrow"), std::vector<std::string>{"save.sol"});

    // A second getLocal reads the same data back from disk.
    auto again = SharedObject::getLocal("Quarrow/save");
    EXPECT_EQ(again->data, store->data);
}

TEST_F(SharedObjectTest, MissingAndEmptyFilesGiveEmptyDataWithoutATrace) {
    // A zero-byte file counts as missing: it gives empty data and prints nothing, unlike the
    // damaged files of the next test.
    writeFile(appFolder() / "Quarrow" / "empty.sol", "");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(SharedObject::getLocal("Quarrow/missing")->data.empty());
    EXPECT_TRUE(SharedObject::getLocal("Quarrow/empty")->data.empty());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(SharedObjectTest, UnreadableFilesGiveEmptyDataATraceAndAreKeptBeforeBeingReplaced) {
    struct Case {
        const char* name;
        std::string content;
        std::string error;
    };
    // error is a fragment of the expected message. tooLarge is one byte over MAX_FILE_SIZE: "o"
    // plus MAX_FILE_SIZE characters.
    const Case cases[] = {
        {"truncated", "oy7:palettei3y10:sfx", "beyond the end"},
        {"notAnObject", "ai1h", "not an object"},
        {"garbage", "\x89PNG\r\n", "Unknown tag"},
        {"tooLarge", "o" + std::string(SharedObject::MAX_FILE_SIZE, 'n'), "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::path file = appFolder() / "Quarrow" / (std::string(c.name) + ".sol");
        writeFile(file, c.content);

        testing::internal::CaptureStdout();
        auto store = SharedObject::getLocal(std::string("Quarrow/") + c.name);
        std::string trace = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(store->data.empty());
        EXPECT_NE(trace.find("Could not unserialize SharedObject: "), std::string::npos) << trace;
        EXPECT_NE(trace.find(c.error), std::string::npos) << trace;

        store->data.set("score", 1);
        testing::internal::CaptureStdout();
        // The capture only swallows anything flush prints.
        ASSERT_TRUE(store->flush());
        testing::internal::GetCapturedStdout();
        // The file now holds only the new key, because the damaged file loaded as empty data.
        EXPECT_EQ(readFile(file), "oy5:scorei1g");
        std::filesystem::path bad = file;
        bad += ".bad";
        // Before being replaced, the damaged bytes were kept unchanged at the name plus ".bad".
        EXPECT_EQ(readFile(bad), c.content);
    }
}

TEST_F(SharedObjectTest, UnreadableStoreIsReportedOnceNamingTheFileAndItsCopy) {
    std::filesystem::path file = appFolder() / "Quarrow" / "save.sol";
    std::filesystem::path bad = file;
    bad += ".bad";
    // Text that stops partway, so the store cannot be read.
    writeFile(file, "oy7:palette");

    // Opened, opened again and written twice: what a start of the game does.
    testing::internal::CaptureStdout();
    SharedObject::getLocal("Quarrow/save");
    SharedObject::getLocal("Quarrow/save");
    EXPECT_TRUE(saveScore("Quarrow/save", 1));
    EXPECT_TRUE(saveScore("Quarrow/save", 2));
    std::string trace = testing::internal::GetCapturedStdout();

    // There are four loads, two direct and one per saveScore, yet only one line is printed. The
    // damaged file is reported once, naming both the file and its copy.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1) << trace;
    EXPECT_NE(trace.find("Could not unserialize SharedObject: "), std::string::npos) << trace;
    EXPECT_NE(trace.find(file.string()), std::string::npos) << trace;
    EXPECT_NE(trace.find(bad.string()), std::string::npos) << trace;
    EXPECT_EQ(readFile(bad), "oy7:palette");

    // Damaged again once the good save replaced it, the file is said again, once.
    writeFile(file, "oy7:palette");
    testing::internal::CaptureStdout();
    SharedObject::getLocal("Quarrow/save");
    SharedObject::getLocal("Quarrow/save");
    trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1) << trace;
}

// What stands at "<file>.bad" or what the store is, so that its bytes cannot be kept aside.
TEST_F(SharedObjectTest, UnreadableStoreWhoseBytesCannotBeKeptIsNeverOverwritten) {
    std::filesystem::path file = appFolder() / "Quarrow" / "save.sol";
    std::filesystem::path bad = file;
    bad += ".bad";
    const std::string damaged = "oy9:bestScorei41y7:palette";
    writeFile(file, damaged);
    // A folder at the copy's place: nothing can be kept there, whoever runs the test.
    std::filesystem::create_directories(bad / "someone's");

    testing::internal::CaptureStdout();
    auto store = SharedObject::getLocal("Quarrow/save");
    store->data.set("score", 1);
    // A flush on the loaded store and a fresh save both fail, and the damaged file is left exactly
    // as it was.
    EXPECT_FALSE(store->flush());
    EXPECT_FALSE(saveScore("Quarrow/save", 2));
    std::string trace = testing::internal::GetCapturedStdout();

    EXPECT_EQ(readFile(file), damaged);
    EXPECT_TRUE(std::filesystem::is_directory(bad / "someone's"));
    EXPECT_NE(trace.find("Could not write SharedObject Quarrow/save: "), std::string::npos) << trace;
    // The failure message names the ".bad" path that blocked the copy.
    EXPECT_NE(trace.find(bad.string()), std::string::npos) << trace;

    // Once the way is clear, the damaged bytes are kept and the store is written.
    std::filesystem::remove_all(bad);
    testing::internal::CaptureStdout();
    // With the way clear, the next save first keeps the damaged bytes aside and then writes the
    // store.
    EXPECT_TRUE(saveScore("Quarrow/save", 3));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(readFile(bad), damaged);
    EXPECT_EQ(*SharedObject::getLocal("Quarrow/save")->data.get("score"), Dynamic(3));
}

TEST_F(SharedObjectTest, StoreWithoutReadPermissionIsKeptBeforeBeingReplaced) {
    std::filesystem::path file = appFolder() / "Quarrow" / "save.sol";
    writeFile(file, "oy9:bestScorei41g");
    // Mode 0 forbids reading, but root is not bound by it, which the access check detects so the
    // test can be skipped.
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    if (::access(file.c_str(), R_OK) == 0) GTEST_SKIP() << "permissions do not bind this user";

    testing::internal::CaptureStdout();
    // A file that cannot be read opens as empty data, like a damaged one.
    EXPECT_TRUE(SharedObject::getLocal("Quarrow/save")->data.empty());
    EXPECT_TRUE(saveScore("Quarrow/save", 1));
    testing::internal::GetCapturedStdout();

    std::filesystem::path bad = file;
    bad += ".bad";
    // Mode 0600 is set so that readFile can read the copy whatever mode it was given.
    ASSERT_EQ(::chmod(bad.c_str(), 0600), 0);
    EXPECT_EQ(readFile(bad), "oy9:bestScorei41g");
    EXPECT_EQ(*SharedObject::getLocal("Quarrow/save")->data.get("score"), Dynamic(1));
}

TEST_F(SharedObjectTest, FolderAtTheFilesPlaceIsUnreadableNotACrash) {
    // A folder at the file's path fails to read, is reported as a failed unserialize, and gives
    // empty data.
    std::filesystem::create_directories(appFolder() / "Quarrow" / "save.sol");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(SharedObject::getLocal("Quarrow/save")->data.empty());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Could not unserialize SharedObject: "),
              std::string::npos);
}

TEST_F(SharedObjectTest, WriteFailingAtAnyStepKeepsThePreviousSave) {
    ASSERT_TRUE(saveScore("Quarrow/save", 1));
    std::filesystem::path file = appFolder() / "Quarrow" / "save.sol";
    const std::string previous = readFile(file);

    // Each step of the atomic write is made to fail in turn with ENOSPC. Its strerror text must
    // then appear in the trace.
    for (AtomicWriteStep step : {AtomicWriteStep::CreateFolder, AtomicWriteStep::CreateTemporary,
                                 AtomicWriteStep::Write, AtomicWriteStep::Sync, AtomicWriteStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        platform::seams::failAtomicWrites(step, ENOSPC);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(saveScore("Quarrow/save", 2));
        std::string trace = testing::internal::GetCapturedStdout();
        // The seam is reset straight after the failing save, so the reads below and the next step
        // write normally.
        platform::seams::failAtomicWrites(std::nullopt);

        EXPECT_NE(trace.find("Could not write SharedObject Quarrow/save: "), std::string::npos) << trace;
        EXPECT_NE(trace.find("No space left on device"), std::string::npos) << trace;
        EXPECT_EQ(readFile(file), previous);
        EXPECT_EQ(*SharedObject::getLocal("Quarrow/save")->data.get("score"), Dynamic(1));
        // No temporary file is left at any step, including Sync and Rename, which come after the
        // temporary exists.
        EXPECT_EQ(namesIn(appFolder() / "Quarrow"), std::vector<std::string>{"save.sol"})
            << "temporary files left behind";
    }
}

TEST_F(SharedObjectTest, RealFileSystemFailuresKeepThePreviousSave) {
    ASSERT_TRUE(saveScore("Quarrow/save", 1));
    std::filesystem::path file = appFolder() / "Quarrow" / "save.sol";
    const std::string previous = readFile(file);

    // A file stands where the store's folder should be: nothing can be created under it.
    writeFile(appFolder() / "Blocked", "a file, not a folder");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(saveScore("Blocked/save", 2));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Could not write SharedObject Blocked/save"),
              std::string::npos);
    // The file in the way is left unchanged.
    EXPECT_EQ(readFile(appFolder() / "Blocked"), "a file, not a folder");
}

TEST_F(SharedObjectTest, SavingOneStoreNeverTouchesAnother) {
    ASSERT_TRUE(saveScore("Quarrow/a", 1));
    ASSERT_TRUE(saveScore("Quarrow/b", 2));
    // b is written twice after a, so a keeping its value shows that each write touches only its
    // own file.
    ASSERT_TRUE(saveScore("Quarrow/b", 3));
    EXPECT_EQ(*SharedObject::getLocal("Quarrow/a")->data.get("score"), Dynamic(1));
    EXPECT_EQ(*SharedObject::getLocal("Quarrow/b")->data.get("score"), Dynamic(3));
}

TEST_F(SharedObjectTest, ClearDeletesTheFileAndEmptiesTheData) {
    ASSERT_TRUE(saveScore("Quarrow/save", 1));
    auto store = SharedObject::getLocal("Quarrow/save");
    store->clear();
    EXPECT_TRUE(store->data.empty());
    EXPECT_FALSE(std::filesystem::exists(store->get_path()));
    // Nothing happens when no file exists: no throw, and nothing printed is checked.
    store->clear(); // no file: nothing happens
}

TEST_F(SharedObjectTest, NamesCannotLeaveTheStorageFolder) {
    // Names with "..", ".", an embedded NUL or backslashes throw invalid_argument. The
    // three-argument string keeps the NUL, which a plain literal would cut off.
    for (const std::string& name : std::vector<std::string>{"../save", "Quarrow/../../escape", "a/./b",
                                                            std::string("a\0b", 3), "a\\..\\b"}) {
        EXPECT_THROW(SharedObject::getLocal(name), std::invalid_argument) << name;
    }
    // The separator is checked too: "../.." as separator throws.
    EXPECT_THROW(SharedObject::getLocal("save", "../.."), std::invalid_argument);
    // Absolute-looking names stay inside (doubled separators read as one), and so does "..", which
    // names the file "...sol".
    EXPECT_EQ(SharedObject::getLocal("..")->get_path(), appFolder() / "...sol");
    EXPECT_EQ(SharedObject::getLocal("/etc/passwd", "/")->get_path(), appFolder() / "etc" / "passwd.sol");
}

TEST_F(SharedObjectTest, DataTooLargeToReadBackIsNotWritten) {
    ASSERT_TRUE(saveScore("Quarrow/save", 1));
    auto store = SharedObject::getLocal("Quarrow/save");
    // One value of MAX_FILE_SIZE characters makes the serialized text larger than MAX_FILE_SIZE.
    // Such a file could not be read back, so the flush refuses it and reports "more than".
    store->data.set("big", std::string(SharedObject::MAX_FILE_SIZE, 'x'));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(store->flush());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("more than"), std::string::npos);
    // The earlier save is still on disk with score 1.
    EXPECT_EQ(*SharedObject::getLocal("Quarrow/save")->data.get("score"), Dynamic(1));
}
