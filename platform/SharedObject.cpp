#include "platform/SharedObject.h"

#include "platform/AtomicFile.h"
#include "platform/Lib.h"
#include "platform/Serializer.h"
#include "platform/Unserializer.h"

#include <cstdlib>
#include <pwd.h>
#include <stdexcept>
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

std::filesystem::path homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return std::filesystem::current_path();
}

} // namespace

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
    return folder;
}

std::shared_ptr<SharedObject> SharedObject::getLocal(const std::string& name, const std::string& localPath) {
    std::filesystem::path path = storageFolder();
    std::string relative = localPath + "/" + name + ".sol";
    appendParts(path, relative, relative);
    auto object = std::make_shared<SharedObject>(Key{}, name, std::move(path));
    object->readFile();
    return object;
}

void SharedObject::readFile() {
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
        PLATFORM_TRACE(std::string("Could not unserialize SharedObject: ") + error.what());
    }
}

bool SharedObject::flush(int) {
    try {
        std::string text = Serializer::run(data);
        if (text.size() > MAX_FILE_SIZE)
            throw std::runtime_error("the data takes " + std::to_string(text.size()) + " bytes, more than " +
                                     std::to_string(MAX_FILE_SIZE));
        if (_unreadable) {
            // Keeps what the player had, in case it can be mended by hand.
            std::filesystem::path bad = _path;
            bad += ".bad";
            std::error_code ec;
            std::filesystem::copy_file(_path, bad, std::filesystem::copy_options::overwrite_existing, ec);
            if (ec) PLATFORM_TRACE("Could not keep the unreadable " + _path.string() + ": " + ec.message());
            _unreadable = false;
        }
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
    std::error_code ec;
    std::filesystem::remove(_path, ec);
    if (ec) PLATFORM_TRACE("Could not delete SharedObject " + _name + ": " + ec.message());
}

} // namespace platform
