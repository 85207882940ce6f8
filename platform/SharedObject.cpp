#include "platform/SharedObject.h"

#include "platform/PrivateFolder.h"

#include "platform/AtomicFile.h"
#include "platform/Lib.h"
#include "platform/ReportOnce.h"
#include "platform/Serializer.h"
#include "platform/TestSeams.h"
#include "platform/Unserializer.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

struct SharedObject::Key {};

namespace {

// Appends the '/'-separated parts of relative to path, refusing parts that could leave the folder.
void appendParts(std::filesystem::path& path, const std::string& relative, const std::string& whole) {
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = std::min(relative.find('/', start), relative.size());
        std::string part = relative.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        if (part == "." || part == ".." || part.find('\\') != std::string::npos ||
            part.find('\0') != std::string::npos)
            throw std::invalid_argument("Invalid SharedObject name: " + whole);
        path /= part;
    }
}

std::runtime_error noSaveFolder(const std::string& why) {
    return std::runtime_error("no save folder could be made: " + why);
}

// Throws, saying where and why, when something other than a folder stands at folder or at a folder on the
// way to it, so that the folder can never be made; folders still missing are made by the first save.
void requireFolderPossible(const std::filesystem::path& folder) {
    for (std::filesystem::path at = folder; at.has_relative_path(); at = at.parent_path()) {
        struct stat info {};
        if (::stat(at.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) return;
        } else {
            const int error = errno;
            // A link to nothing stands in the way as a file does.
            const bool dangling = error == ENOENT && ::lstat(at.c_str(), &info) == 0;
            // Missing, or below something that is not a folder: the parent tells which.
            if (error == ENOTDIR || (error == ENOENT && !dangling)) continue;
            // Unknown here (a folder on the way may not be searched): reading and saving say what it is.
            if (!dangling) return;
        }
        throw noSaveFolder("cannot make " + folder.string() + ": " + at.string() + " is not a folder");
    }
}

bool isAbsolute(const char* folder) {
    return folder && folder[0] == '/';
}

std::filesystem::path temporaryFolder() {
    if (seams::noHomeTemporaryFolder()) return *seams::noHomeTemporaryFolder();
    std::error_code ec;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
    return ec || !temporary.is_absolute() ? "/tmp" : temporary;
}

// The private folder that stands in for a home folder, once one was made.
std::filesystem::path& fallbackFolder() {
    static std::filesystem::path folder;
    return folder;
}

// The user's home, or a folder of the user's own under the temporary folder when no home is known;
// never a relative path, which would put the stores in whatever folder the program runs from.
std::filesystem::path homeFolder() {
    const char* home = std::getenv("HOME");
    if (isAbsolute(home)) return home;
    if (!seams::noHomeTemporaryFolder()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry && isAbsolute(entry->pw_dir))
            return entry->pw_dir;
    }
    // Anyone may make folders there: a folder at the name that is not this user's own is not used, and the
    // one used instead is kept for the rest of the run, so that every store of the run lands in it.
    // Without any folder of our own, stores are not written rather than written where others can reach.
    std::filesystem::path& fallback = fallbackFolder();
    std::filesystem::path wanted = temporaryFolder() / ("home-" + std::to_string(::getuid()));
    if (fallback.empty() || fallback.parent_path() != wanted.parent_path()) {
        try {
            fallback = privateFolder(wanted);
        } catch (const std::runtime_error& error) {
            throw noSaveFolder(error.what());
        }
    }
    return fallback;
}

std::filesystem::path badCopyOf(const std::filesystem::path& path) {
    std::filesystem::path bad = path;
    bad += ".bad";
    return bad;
}

// What identifies the content of a file as it stands, so that the same damaged file opened again and
// again is reported once, and again once it has changed.
std::string stampOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return {};
    const std::int64_t modified =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
           std::to_string(info.st_size) + ":" + std::to_string(modified);
}

// The kind of report under which the damage of the store file at path is said once for each stamp; one
// kind for each file, so that moving the file away forgets what was said of it.
std::string damageReports(const std::filesystem::path& path) {
    return "damaged store " + path.string();
}

} // namespace

void SharedObject::resetStatics() {
    fallbackFolder().clear();
}

SharedObject::SharedObject(const Key&, std::string name, std::filesystem::path path)
    : _name(std::move(name)), _path(std::move(path)) {}

std::filesystem::path SharedObject::storageFolder() {
    std::filesystem::path folder;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        folder = xdg;
    else
        folder = homeFolder() / ".local" / "share";
    appendParts(folder, Lib::company(), Lib::company());
    appendParts(folder, Lib::file(), Lib::file());
    requireFolderPossible(folder);
    return folder;
}

std::shared_ptr<SharedObject> SharedObject::getLocal(const std::string& name, const std::string& localPath) {
    std::string relative = localPath + "/" + name + ".sol";
    std::filesystem::path inFolder;
    appendParts(inFolder, relative, relative);
    std::filesystem::path folder;
    std::string noFolder;
    try {
        folder = storageFolder();
        requireFolderPossible((folder / inFolder).parent_path());
    } catch (const std::runtime_error& error) {
        noFolder = error.what();
    }
    auto object = std::make_shared<SharedObject>(Key{}, name, noFolder.empty() ? folder / inFolder : "");
    object->_noFolder = std::move(noFolder);
    object->readFile();
    return object;
}

void SharedObject::readFile() {
    if (!_noFolder.empty()) {
        // Nothing is known about the store's data, so it is not called damaged.
        std::string message = "Could not open SharedObject " + _name + ": " + _noFolder;
        if (firstReport("store without a folder", message)) PLATFORM_TRACE(message);
        return;
    }
    try {
        std::optional<std::string> text = AtomicFile::read(_path, MAX_FILE_SIZE);
        if (!text || text->empty()) return;
        Dynamic value = Unserializer::run(*text);
        DynamicObject* object = value.asObject();
        if (!object)
            throw SerializationError(std::string("The stored value is ") + Dynamic::kindName(value.kind()) +
                                     ", not an object");
        data = std::move(*object);
    } catch (const std::exception& error) {
        _unreadable = true;
        if (!firstReport(damageReports(_path), stampOf(_path))) return;
        PLATFORM_TRACE(std::string("Could not unserialize SharedObject: ") + error.what() + " (" +
                       _path.string() + "; moved to " + badCopyOf(_path).string() + " at the next save)");
    }
}

void SharedObject::keepUnreadable() {
    // Moved, not copied: the bytes stay whole whatever their size or permissions, and a link at the
    // copy's place is replaced rather than followed.
    std::filesystem::path bad = badCopyOf(_path);
    if (::rename(_path.c_str(), bad.c_str()) != 0 && errno != ENOENT) {
        int error = errno;
        throw std::runtime_error("cannot move the unreadable " + _path.string() + " to " + bad.string() +
                                 ": " + std::strerror(error) + "; it is left as it is");
    }
    // A later file at the path may get the moved one's stamp back (a freed inode, a coarse clock).
    forgetReports(damageReports(_path));
    _unreadable = false;
}

bool SharedObject::flush(int) {
    try {
        if (!_noFolder.empty()) throw std::runtime_error(_noFolder);
        std::string text = Serializer::run(data);
        if (text.size() > MAX_FILE_SIZE)
            throw std::runtime_error("the data takes " + std::to_string(text.size()) + " bytes, more than " +
                                     std::to_string(MAX_FILE_SIZE));
        // What the player had is never lost: it may be mended by hand.
        if (_unreadable) keepUnreadable();
        AtomicFile::write(_path, text);
        return true;
    } catch (const std::exception& error) {
        PLATFORM_TRACE("Could not write SharedObject " + _name + ": " + error.what());
        return false;
    }
}

void SharedObject::clear() {
    data.clear();
    _unreadable = false;
    if (!_noFolder.empty()) return;
    std::error_code ec;
    std::filesystem::remove(_path, ec);
    if (ec) PLATFORM_TRACE("Could not delete SharedObject " + _name + ": " + ec.message());
}

} // namespace platform
