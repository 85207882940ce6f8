// The folder a user's stores fall back to under the shared temporary folder is taken only when it is a
// real folder of that user's that nobody else may write in; anything else standing at its name is left
// alone and a fresh folder of the user's own is used.
#include "platform/PrivateFolder.h"

#include "support/StorageFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

class PrivateFolderTest : public test::StorageFixture {};

// Uses lstat, so a link reports its own mode rather than its target's; when lstat fails, the
// failure is recorded and the zeroed mode is returned.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

TEST_F(PrivateFolderTest, AFolderOfTheUsersOwnIsMadeOrTakenAndAnythingElseIsLeftAlone) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> plant; // puts something at the wanted name
        // Whether privateFolder must hand back the wanted path itself rather than a fresh folder
        // beside it.
        bool taken;
    };
    const Case cases[] = {
        {"nothing there", [](const fs::path&) {}, true},
        {"a private folder of the user's", [](const fs::path& p) { fs::create_directory(p); ::chmod(p.c_str(), 0700); }, true},
        {"a folder others may write in",
         [](const fs::path& p) {
             fs::create_directory(p);
             ::chmod(p.c_str(), 0777);
         },
         false},
        {"a link to a private folder",
         [](const fs::path& p) {
             // The target is a private folder of the user's beside the link, so only the link
             // itself is refused.
             fs::path target = p.string() + ".target";
             fs::create_directory(target);
             ::chmod(target.c_str(), 0700);
             fs::create_directory_symlink(target, p);
         },
         false},
        {"a file", [](const fs::path& p) { writeFile(p, "x"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own name from its index (the third is home-2), so nothing planted for
        // one case stands in another's way.
        fs::path wanted = root / (std::string("home-") + std::to_string(&c - cases));
        c.plant(wanted);
        fs::path got = platform::privateFolder(wanted);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got == wanted, c.taken) << got;
        EXPECT_TRUE(S_ISDIR(modeOf(got)));
        // No group or other permission bits: 0700 passes, while 0777 would leave 077.
        EXPECT_EQ(modeOf(got) & 077, 0u) << "nobody else may look in";
        if (!c.taken) {
            EXPECT_EQ(got.parent_path(), wanted.parent_path());
            // rfind from position 0 returns 0 only for a prefix, so the fresh folder must be named
            // like home-2-… beside the wanted one.
            EXPECT_EQ(got.filename().string().rfind(wanted.filename().string() + "-", 0), 0u) << got;
        }
    }
}

TEST_F(PrivateFolderTest, WhenNoFolderCanBeMadeTheErrorSaysWhereItTriedAndWhy) {
    writeFile(root / "file", "x");
    fs::create_directories(root / "readOnly");
    fs::create_directories(root / "readOnlyTaken");
    // A link standing at the wanted name points to a real folder, yet it is still refused; with
    // the parent read-only, no fresh folder can be made either.
    fs::create_directory_symlink(root, root / "readOnlyTaken" / "home-7");
    for (const char* folder : {"readOnly", "readOnlyTaken"})
        ::chmod((root / folder).c_str(), 0555);
    // Root may write anywhere: only a file in the way stops it.
    const bool permissionsBind = ::access((root / "readOnly").c_str(), W_OK) != 0;
    auto wanted = [&](const char* parent) { return (root / parent / "home-7").string(); };
    struct Case {
        const char* parent;
        std::string error;
        bool stopsThisUser;
    };
    // Each message joins both attempts with "; ": first the wanted path, then the fresh name made
    // from it with the -XXXXXX pattern.
    const Case cases[] = {
        {"file",
         "cannot make " + wanted("file") + ": Not a directory; cannot make " + wanted("file") +
             "-XXXXXX: Not a directory",
         true},
        {"readOnly",
         "cannot make " + wanted("readOnly") + ": Permission denied; cannot make " + wanted("readOnly") +
             "-XXXXXX: Permission denied",
         permissionsBind},
        {"readOnlyTaken",
         wanted("readOnlyTaken") + " is not a private folder of this user; cannot make " +
             wanted("readOnlyTaken") + "-XXXXXX: Permission denied",
         permissionsBind},
    };
    for (const Case& c : cases) {
        // Cases whose cause this user's permissions cannot bring about are skipped rather than
        // failed.
        if (!c.stopsThisUser) continue;
        SCOPED_TRACE(c.parent);
        try {
            fs::path got = platform::privateFolder(wanted(c.parent));
            // Reaching here means no exception was thrown, which is itself the failure.
            ADD_FAILURE() << "made " << got;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.error);
        }
    }
    // Makes the folders writable again once the cases are done.
    for (const char* folder : {"readOnly", "readOnlyTaken"})
        ::chmod((root / folder).c_str(), 0755);
    // The file that stood in the way is left with its content.
    EXPECT_EQ(readFile(root / "file"), "x");
}

TEST_F(PrivateFolderTest, AFolderOfAnotherUserIsNotTaken) {
    if (::getuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    fs::path wanted = root / "home-other";
    fs::create_directory(wanted);
    ::chmod(wanted.c_str(), 0700);
    // Hands the folder to a uid other than 0, so this root-run test sees a folder that is not its
    // own.
    ASSERT_EQ(::chown(wanted.c_str(), 65534, 65534), 0);
    fs::path got = platform::privateFolder(wanted);
    EXPECT_NE(got, wanted);
    EXPECT_FALSE(got.empty());
}

} // namespace
