// Named persistent stores: a SharedObject is an anonymous object kept as one file in the
// application's per-user storage folder, read when it is opened and written when it is flushed.
//
// Where the files are: <folder>/<local path>/<name>.sol, where <folder> is
// $XDG_DATA_HOME/<company>/<file> and company and file are those given to Lib::setPackage. When
// XDG_DATA_HOME is unset, empty or relative, $HOME/.local/share stands in for it; when HOME is too,
// the user's home from the password database, and failing that <temporary folder>/home-<user id> (a
// private folder of the user's own; where none can be made, stores have no file, as they have none when
// something other than a folder stands at their folder or on the way to it). Empty name parts are
// skipped ("a//b" is "a/b"), and a name part "." or "..", a backslash or a NUL byte is refused, so that
// no name reaches outside the folder. The file holds the data object in the tagged text form.
#pragma once

#include "platform/Dynamic.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class SharedObject {
public:
    /// Files larger than this are not read; the writer refuses to produce them, so that whatever is
    /// written can be read back.
    static constexpr std::size_t MAX_FILE_SIZE = std::size_t(1) << 20;

    /// Opens the store name under localPath. Its data holds the stored fields; it is empty when the
    /// file is missing, empty or unreadable. An unreadable file is traced once, as
    /// "Could not unserialize SharedObject: ", the error, the file and its ".bad" name. When no
    /// folder can be made for it, the store has no file and its data stays empty; that is traced once
    /// as "Could not open SharedObject ", the name and why. Throws std::invalid_argument for a name
    /// that would leave the storage folder.
    static std::shared_ptr<SharedObject> getLocal(const std::string& name, const std::string& localPath = "");
    /// Forgets the private fallback folder chosen for the run (the damaged files reported go with the
    /// reports said once, platform::forgetReports).
    static void resetStatics();

    /// The application's storage folder (see the top of this header). Throws std::runtime_error,
    /// saying where it tried and why, when no folder can be made for it.
    static std::filesystem::path storageFolder();

    /// The stored fields; changes reach the file at the next flush.
    DynamicObject data;

    /// Writes data to the file, replacing the old content atomically; minDiskSpace is ignored. A file
    /// that could not be read is first moved to <file>.bad; when it cannot be, nothing is written. A
    /// failure is traced, leaves the old file as it was and answers false; so does a store without a
    /// file.
    bool flush(int minDiskSpace = 0);
    /// Empties data and deletes the file.
    void clear();

    /// The store's name as given to getLocal.
    const std::string& get_name() const { return _name; }
    /// The store's file; empty when no storage folder could be made.
    const std::filesystem::path& get_path() const { return _path; }

    struct Key;
    /// Made by getLocal only.
    SharedObject(const Key&, std::string name, std::filesystem::path path);

private:
    void readFile();
    void keepUnreadable();

    std::string _name;
    std::filesystem::path _path;
    // The file could not be read: it is moved to <file>.bad before being replaced.
    bool _unreadable = false;
    // Why the store has no file, as no folder for it could be made; empty when it has one.
    std::string _noFolder;
};

} // namespace platform
