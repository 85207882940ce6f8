// Whole-file reads and crash-safe whole-file replacement for the platform's stored files. A
// replacement is written to a temporary file beside the target, synced to disk and renamed over the
// target, so that at every moment the target holds either its old or its new content in full. A writer
// killed mid-write leaves its temporary file behind; the next write of the same target removes it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The steps of AtomicFile::write, named so that tests can make one of them fail or stop the writer there
/// (platform/TestSeams.h).
enum class AtomicWriteStep { CreateFolder, CreateTemporary, Write, Sync, Rename };

class AtomicFile {
public:
    /// Replaces the content of path with bytes, creating missing folders. The temporary file is a new
    /// file of a name no other writer uses (path + ".tmp-" + a unique suffix), so writers racing on one
    /// path each replace it whole. On failure the temporary file is removed, path is left as it was, and
    /// std::runtime_error is thrown with a message naming the step, the file and the system's error.
    /// Temporary files of path that writers killed mid-write left are removed first; one whose writer
    /// still runs (and holds its lock) is kept.
    static void write(const std::filesystem::path& path, std::string_view bytes);

    /// The whole content of path; nullopt when the file does not exist. Throws std::runtime_error
    /// when it cannot be read or holds more than maxSize bytes.
    static std::optional<std::string> read(const std::filesystem::path& path, std::size_t maxSize);
};

} // namespace platform
