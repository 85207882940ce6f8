// Whole-file replacement under pressure: writers racing on one file, writers killed mid-write, and
// files planted where a writer puts its temporary file.
#include "platform/AtomicFile.h"
#include "platform/TestSeams.h"
#include "support/StorageFixture.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using platform::AtomicFile;
using platform::AtomicWriteStep;

namespace {

class AtomicFileTest : public test::StorageFixture {
protected:
    // The names in folder, sorted.
    static std::vector<std::string> namesIn(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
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

// A child process writing content over path, stopped as step of the write begins: a writer caught
// mid-write, to be killed there or let go on. Killed when a test ends early.
class StoppedWriter {
public:
    StoppedWriter(const std::filesystem::path& path, const std::string& content, AtomicWriteStep step) {
        _pid = ::fork();
        if (_pid == 0) {
            platform::seams::onAtomicWriteStep([step](AtomicWriteStep at) {
                if (at == step) ::raise(SIGSTOP);
                return 0;
            });
            try {
                AtomicFile::write(path, content);
            } catch (const std::exception&) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = 0;
        if (_pid > 0 && (::waitpid(_pid, &status, WUNTRACED) != _pid || !WIFSTOPPED(status))) _pid = -1;
    }
    StoppedWriter(const StoppedWriter&) = delete;
    StoppedWriter& operator=(const StoppedWriter&) = delete;
    ~StoppedWriter() {
        if (_pid > 0) kill();
    }
    bool stopped() const { return _pid > 0; }
    void kill() {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
        _pid = -1;
    }
    // Lets the writer go on; true when its write then succeeded.
    bool finish() {
        int status = 0;
        bool reaped = ::kill(_pid, SIGCONT) == 0 && ::waitpid(_pid, &status, 0) == _pid;
        _pid = -1;
        return reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t _pid = -1;
};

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

TEST_F(AtomicFileTest, TemporaryFilesOfWritersKilledMidWriteAreRemovedByTheNextWrite) {
    std::filesystem::path file = root / "save.sol";
    AtomicFile::write(file, "first");
    for (AtomicWriteStep step : {AtomicWriteStep::Write, AtomicWriteStep::Sync, AtomicWriteStep::Rename}) {
        for (int i = 0; i < 4; ++i) {
            StoppedWriter writer(file, std::string(64 * 1024, 'k'), step);
            ASSERT_TRUE(writer.stopped()) << "writer " << i << " at step " << static_cast<int>(step);
            writer.kill();
            EXPECT_EQ(namesIn(root).size(), 2u) << "only the last killed writer's file is left";
        }
    }
    EXPECT_EQ(readFile(file), "first");

    AtomicFile::write(file, "after the kills");

    EXPECT_EQ(namesIn(root), std::vector<std::string>{"save.sol"});
    EXPECT_EQ(readFile(file), "after the kills");
}

// Only a temporary file of this very file whose writer is gone is removed: not one a live writer holds,
// not another file's, not a link, a folder or a name of another pattern.
TEST_F(AtomicFileTest, TheCleaningLeavesEverythingButAbandonedTemporaryFilesOfTheSameFile) {
    std::filesystem::path file = root / "save.sol";
    StoppedWriter live(file, "the live writer's", AtomicWriteStep::Sync);
    ASSERT_TRUE(live.stopped());
    ASSERT_EQ(namesIn(root).size(), 1u);
    const std::string liveTemporary = namesIn(root)[0];

    writeFile(root / "victim", "the victim's own bytes");
    std::filesystem::create_symlink(root / "victim", root / "save.sol.tmp-00000000000a");
    std::filesystem::create_directory(root / "save.sol.tmp-00000000000b");
    const std::vector<std::string> planted = {
        "other.sol.tmp-00000000000c",
        "save.sol.tmp-00000000000d0",
        "save.sol.tmp-00000000000E",
        "save.sol.tmp-xyz",
        "save.sol.tmp-00000000000f.keep",
        "xsave.sol.tmp-000000000010",
        "save.sol.tmp-",
        "save.sol.bad",
    };
    for (const std::string& name : planted)
        writeFile(root / name, name);
    writeFile(root / "save.sol.tmp-000000000011", "locked by a writer of this process");
    int held = ::open((root / "save.sol.tmp-000000000011").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::vector<std::string> expected = namesIn(root);
    writeFile(root / "save.sol.tmp-00000000beef", "abandoned");

    AtomicFile::write(file, "saved");

    expected.push_back("save.sol");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(root), expected) << "all but the abandoned file are kept";
    EXPECT_EQ(readFile(root / "victim"), "the victim's own bytes");
    for (const std::string& name : planted)
        EXPECT_EQ(readFile(root / name), name);

    // The live writer, let go on, still replaces the file whole; once the lock is given up, that file
    // goes too.
    EXPECT_TRUE(live.finish()) << "the live writer failed";
    EXPECT_EQ(readFile(file), "the live writer's");
    ::close(held);
    AtomicFile::write(file, "saved again");
    for (const std::string& gone : {liveTemporary, std::string("save.sol.tmp-000000000011")})
        expected.erase(std::find(expected.begin(), expected.end(), gone));
    EXPECT_EQ(namesIn(root), expected);
}
