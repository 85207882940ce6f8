// Whole-file replacement under pressure: writers racing on one file, and files planted where a
// writer puts its temporary file.
#include "platform/AtomicFile.h"
#include "support/StorageFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using platform::AtomicFile;

namespace {

class AtomicFileTest : public test::StorageFixture {
protected:
    // The names in folder, other than those given.
    static std::vector<std::string> namesIn(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

// Writes content over path rounds times in a child process; the child's exit status counts its failures.
pid_t startWriter(const std::filesystem::path& path, const std::string& content, int rounds) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    int failures = 0;
    for (int i = 0; i < rounds; ++i) {
        try {
            AtomicFile::write(path, content);
        } catch (const std::exception&) {
            ++failures;
        }
    }
    ::_exit(failures > 255 ? 255 : failures);
}

} // namespace

TEST_F(AtomicFileTest, TwoProcessesWritingAtOnceLeaveOneWritersWholeContent) {
    std::filesystem::path file = root / "store.sol";
    // Contents of different sizes, so that a mix of the two or a cut one cannot pass for either.
    const std::string a(256 * 1024, 'a');
    const std::string b(96 * 1024 + 7, 'b');
    AtomicFile::write(file, a);

    pid_t writers[] = {startWriter(file, a, 150), startWriter(file, b, 150)};
    ASSERT_GT(writers[0], 0);
    ASSERT_GT(writers[1], 0);
    int running = 2;
    int reads = 0;
    int statuses[2] = {-1, -1};
    while (running > 0) {
        std::string seen = readFile(file);
        ++reads;
        ASSERT_TRUE(seen == a || seen == b) << "read " << reads << " holds " << seen.size() << " bytes";
        for (int i = 0; i < 2; ++i) {
            if (statuses[i] != -1) continue;
            int status = 0;
            if (::waitpid(writers[i], &status, WNOHANG) == writers[i]) {
                statuses[i] = status;
                --running;
            }
        }
    }
    for (int status : statuses) {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "writes that failed";
    }
    std::string last = readFile(file);
    EXPECT_TRUE(last == a || last == b);
    EXPECT_EQ(namesIn(root), std::vector<std::string>{"store.sol"}) << "temporary files left behind";
}

TEST_F(AtomicFileTest, FilesPlantedAtTheTemporaryNameAreNeitherFollowedNorTruncated) {
    std::filesystem::path file = root / "save.sol";
    std::filesystem::path victim = root / "victim";
    writeFile(victim, "the victim's own bytes");
    std::filesystem::create_symlink(victim, root / "save.sol.tmp");
    writeFile(root / "other.sol.tmp", "someone else's file");

    AtomicFile::write(file, "new");
    AtomicFile::write(root / "other.sol", "other");

    EXPECT_EQ(readFile(file), "new");
    EXPECT_EQ(readFile(victim), "the victim's own bytes");
    EXPECT_TRUE(std::filesystem::is_symlink(root / "save.sol.tmp"));
    EXPECT_EQ(readFile(root / "other.sol.tmp"), "someone else's file");
    EXPECT_EQ(readFile(root / "other.sol"), "other");
}
