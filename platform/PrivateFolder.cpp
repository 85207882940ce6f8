/*
 * Uses the wanted folder when mkdir with mode 0700 makes it, or when it already exists and passes
 * the ownership check; otherwise it makes a fresh folder beside it with mkdtemp and traces the
 * switch. Throws only when both attempts fail.
 */
#include "platform/PrivateFolder.h"

#include "platform/Lib.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

bool ownAndPrivate(const std::filesystem::path& folder) {
    struct stat info {};
    // lstat, not stat, so a symbolic link is checked as a link and fails S_ISDIR rather than being
    // followed to its target.
    if (::lstat(folder.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

std::filesystem::path privateFolder(const std::filesystem::path& wanted) {
    std::string refused;
    if (::mkdir(wanted.c_str(), 0700) == 0 || errno == EEXIST) {
        if (ownAndPrivate(wanted)) return wanted;
        refused = wanted.string() + " is not a private folder of this user";
    } else {
        // errno is saved first, because building the message strings may change it.
        int error = errno;
        refused = "cannot make " + wanted.string() + ": " + std::strerror(error);
    }
    // Someone else's folder, a link or a file stands at the name: the stores go to a folder of our own.
    const std::string unique = wanted.string() + "-XXXXXX";
    std::string pattern = unique;
    if (::mkdtemp(pattern.data()) == nullptr) {
        int error = errno;
        throw std::runtime_error(refused + "; cannot make " + unique + ": " + std::strerror(error));
    }
    PLATFORM_TRACE("Not using " + wanted.string() + ", which is not a private folder of this user; using " +
                   pattern);
    return pattern;
}

} // namespace platform
