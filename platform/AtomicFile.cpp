#include "platform/AtomicFile.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

std::function<int(AtomicWriteStep)>& stepHook() {
    static std::function<int(AtomicWriteStep)> hook;
    return hook;
}

// The injected error of a step, or 0.
int injected(AtomicWriteStep step) {
    return stepHook() ? stepHook()(step) : 0;
}

[[noreturn]] void failWith(const std::string& what, const std::filesystem::path& path, int error) {
    throw std::runtime_error("cannot " + what + " " + path.string() + ": " + std::strerror(error));
}

// A file descriptor that closes itself unless released.
class Descriptor {
public:
    explicit Descriptor(int fd) : _fd(fd) {}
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
    if (int error = injected(AtomicWriteStep::Write)) return error;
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

// A name beside path that no other writer, in this process or another, picks at the same time.
std::filesystem::path temporaryName(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    static const std::uint64_t salt = std::random_device{}();
    std::uint64_t mix = salt ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1);
    mix *= 0x9E3779B97F4A7C15u;
    char suffix[20];
    std::snprintf(suffix, sizeof suffix, ".tmp-%012llx", static_cast<unsigned long long>(mix >> 16));
    std::filesystem::path temporary = path;
    temporary += suffix;
    return temporary;
}

// Creates a temporary file of its own beside path and writes bytes to it. The file is always a new
// one: a link or a file already at the chosen name is never followed, truncated or written.
std::filesystem::path writeTemporary(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path temporary;
    int error = injected(AtomicWriteStep::CreateTemporary);
    int raw = -1;
    for (int attempt = 0; !error && raw < 0 && attempt < 100; ++attempt) {
        temporary = temporaryName(path);
        raw = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (raw < 0 && errno != EEXIST) error = errno;
    }
    Descriptor fd(raw);
    if (fd.get() < 0) failWith("create", temporary.empty() ? path : temporary, error ? error : EEXIST);
    try {
        if ((error = writeAll(fd.get(), bytes))) failWith("write", temporary, error);
        if ((error = injected(AtomicWriteStep::Sync)) || (::fsync(fd.get()) != 0 && (error = errno)))
            failWith("sync", temporary, error);
        if ((error = fd.close())) failWith("write", temporary, error);
    } catch (...) {
        ::unlink(temporary.c_str());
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

void AtomicFile::injectFault(std::optional<AtomicWriteStep> step, int error) {
    if (!step) return onStep(nullptr);
    onStep([failing = *step, error](AtomicWriteStep at) { return at == failing ? error : 0; });
}

void AtomicFile::onStep(std::function<int(AtomicWriteStep)> hook) {
    stepHook() = std::move(hook);
}

void AtomicFile::write(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path folder = path.parent_path();
    std::error_code ec;
    if (int error = injected(AtomicWriteStep::CreateFolder)) failWith("create the folder", folder, error);
    if (!folder.empty() && !std::filesystem::create_directories(folder, ec) && ec)
        failWith("create the folder", folder, ec.value());

    std::filesystem::path temporary = writeTemporary(path, bytes);
    int error = injected(AtomicWriteStep::Rename);
    if (error || (::rename(temporary.c_str(), path.c_str()) != 0 && (error = errno))) {
        ::unlink(temporary.c_str());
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
