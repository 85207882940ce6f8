#include "platform/PrivateFolder.h"

#include "platform/Lib.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {

namespace {

bool ownAndPrivate(const std::filesystem::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

std::filesystem::path privateFolder(const std::filesystem::path& wanted) {
    if (::mkdir(wanted.c_str(), 0700) == 0 || errno == EEXIST) {
        if (ownAndPrivate(wanted)) return wanted;
    }
    // Someone else's folder, a link or a file stands at the name: the stores go to a folder of our own.
    std::string pattern = wanted.string() + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    PLATFORM_TRACE("Not using " + wanted.string() + ", which is not a private folder of this user; using " +
                   pattern);
    return pattern;
}

} // namespace platform
