#include "platform/AtomicFile.h"

#include "platform/TestSeams.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

[[noreturn]] void failWith(const std::string& what, const std::filesystem::path& path, int error) {
    throw std::runtime_error("cannot " + what + " " + path.string() + ": " + std::strerror(error));
}

// A file descriptor that closes itself unless released.
class Descriptor {
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (_fd >= 0) ::close(_fd);
    }
    int get() const { return _fd; }
    // Closes now and reports the error of close, which is where some file systems report a failed write.
    int close() {
        int result = ::close(_fd);
        _fd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int _fd;
};

int writeAll(int fd, std::string_view bytes) {
    if (int error = seams::atomicWriteFault(AtomicWriteStep::Write)) return error;
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// A temporary file is named after its target: the target's name, this mark and this many lower-case
// hexadecimal digits. The cleaning removes nothing else.
constexpr std::string_view TEMPORARY_MARK = ".tmp-";
constexpr std::size_t TEMPORARY_DIGITS = 12;

// A name beside path that no other writer, in this process or another, picks at the same time.
std::filesystem::path temporaryName(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    static const std::uint64_t salt = std::random_device{}();
    std::uint64_t mix = salt ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1);
    mix *= 0x9E3779B97F4A7C15u;
    char digits[TEMPORARY_DIGITS + 1];
    std::snprintf(digits, sizeof digits, "%0*llx", static_cast<int>(TEMPORARY_DIGITS),
                  static_cast<unsigned long long>(mix >> (64 - 4 * TEMPORARY_DIGITS)));
    std::filesystem::path temporary = path;
    temporary += TEMPORARY_MARK;
    temporary += digits;
    return temporary;
}

bool isTemporaryOf(std::string_view name, std::string_view target) {
    if (name.size() != target.size() + TEMPORARY_MARK.size() + TEMPORARY_DIGITS ||
        !name.starts_with(target) || name.substr(target.size(), TEMPORARY_MARK.size()) != TEMPORARY_MARK)
        return false;
    std::string_view digits = name.substr(name.size() - TEMPORARY_DIGITS);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Whether path still names the file that opened describes (a link at path is not followed).
bool stillNames(const std::filesystem::path& path, const struct stat& opened) {
    struct stat named {};
    return ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

// A writer holds an exclusive lock on its temporary file from just after creating it until the file is
// renamed over its target or removed, and the lock ends with the writer's process. A temporary file whose
// lock can be taken therefore has no writer left: a save killed mid-write left it. Age would not tell,
// since a slow writer's file may be old and still being written.
//
// Takes that lock on fd, the file just made at temporary. False when a cleaning removed the file before
// the lock was held; the writer then makes another.
bool lockAgainstCleaning(int fd, const std::filesystem::path& temporary) {
    while (::flock(fd, LOCK_EX) != 0) {
        // Where the file system has no locks, the cleaning cannot take one either and removes nothing.
        if (errno != EINTR) return true;
    }
    struct stat opened {};
    return ::fstat(fd, &opened) == 0 && stillNames(temporary, opened);
}

// Removes the temporary files beside path that writers of path left when they were killed, so that they
// do not pile up. Only regular files of exactly the temporary name pattern of path whose writer is gone
// are removed; a failure leaves the file for a later write and does not fail this one.
void removeAbandonedTemporaries(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    std::string target = path.filename().string();
    for (std::filesystem::directory_iterator entry(folder, ec), end; !ec && entry != end;
         entry.increment(ec)) {
        std::filesystem::path candidate = entry->path();
        struct stat named {};
        if (!isTemporaryOf(candidate.filename().string(), target) ||
            ::lstat(candidate.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
            continue;
        Descriptor fd(::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {};
        if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Between the open and the lock the file may have been renamed over its target by its writer,
        // who then let go of the lock: the name no longer names it.
        if (stillNames(candidate, opened)) ::unlink(candidate.c_str());
    }
}

// A temporary file of the writer's own, kept from the cleaning for as long as lock stays open.
struct Temporary {
    std::filesystem::path path;
    Descriptor lock;
};

// Creates a temporary file of its own beside path, locked. The file is always a new one: a link or a
// file already at the chosen name is never followed, truncated or written.
Temporary createTemporary(const std::filesystem::path& path) {
    std::filesystem::path temporary;
    int error = seams::atomicWriteFault(AtomicWriteStep::CreateTemporary);
    for (int attempt = 0; !error && attempt < 100; ++attempt) {
        temporary = temporaryName(path);
        Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (fd.get() < 0) {
            if (errno != EEXIST) error = errno;
        } else if (lockAgainstCleaning(fd.get(), temporary)) {
            return {temporary, std::move(fd)};
        }
    }
    failWith("create", temporary.empty() ? path : temporary, error ? error : EEXIST);
}

// Writes bytes to a new temporary file beside path and syncs it.
Temporary writeTemporary(const std::filesystem::path& path, std::string_view bytes) {
    Temporary temporary = createTemporary(path);
    try {
        // Written through a second descriptor, so that closing it reports its errors while the lock stays.
        Descriptor fd(::fcntl(temporary.lock.get(), F_DUPFD_CLOEXEC, 0));
        if (fd.get() < 0) failWith("write", temporary.path, errno);
        int error = writeAll(fd.get(), bytes);
        if (error) failWith("write", temporary.path, error);
        if ((error = seams::atomicWriteFault(AtomicWriteStep::Sync)) ||
            (::fsync(fd.get()) != 0 && (error = errno)))
            failWith("sync", temporary.path, error);
        if ((error = fd.close())) failWith("write", temporary.path, error);
    } catch (...) {
        ::unlink(temporary.path.c_str());
        throw;
    }
    return temporary;
}

// Makes the rename itself durable; some file systems cannot sync a folder, which changes nothing
// about the file's content, so a failure here is not reported.
void syncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void AtomicFile::write(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path folder = path.parent_path();
    std::error_code ec;
    if (int error = seams::atomicWriteFault(AtomicWriteStep::CreateFolder))
        failWith("create the folder", folder, error);
    if (!folder.empty() && !std::filesystem::create_directories(folder, ec) && ec)
        failWith("create the folder", folder, ec.value());

    removeAbandonedTemporaries(path);
    Temporary temporary = writeTemporary(path, bytes);
    int error = seams::atomicWriteFault(AtomicWriteStep::Rename);
    if (error || (::rename(temporary.path.c_str(), path.c_str()) != 0 && (error = errno))) {
        ::unlink(temporary.path.c_str());
        failWith("replace", path, error);
    }
    syncFolder(folder);
}

std::optional<std::string> AtomicFile::read(const std::filesystem::path& path, std::size_t maxSize) {
    // Non-blocking, so that a pipe or device placed at the path cannot hang the reader.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        failWith("open", path, errno);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) failWith("read", path, errno);
    if (!S_ISREG(info.st_mode)) throw std::runtime_error(path.string() + " is not a regular file");
    if (static_cast<std::uintmax_t>(info.st_size) > maxSize)
        throw std::runtime_error(path.string() + " is larger than " + std::to_string(maxSize) + " bytes");
    std::string content;
    char buffer[16384];
    while (true) {
        ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            failWith("read", path, errno);
        }
        if (count == 0) break;
        content.append(buffer, static_cast<std::size_t>(count));
        // The file may grow after fstat.
        if (content.size() > maxSize)
            throw std::runtime_error(path.string() + " is larger than " + std::to_string(maxSize) + " bytes");
    }
    return content;
}

} // namespace platform
