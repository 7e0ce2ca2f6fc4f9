/*
 * Resolves paths to device and inode with stat, and tells whether a path names a file read
 * earlier.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

#include <algorithm>

namespace app {

std::optional<FileIdentity> IdentityOf(const std::string& systemPath) {
    struct stat info {};
    if (::stat(systemPath.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino, systemPath};
}

bool NamesOneOf(const std::string& systemPath, std::span<const FileIdentity> files) {
    auto identity = IdentityOf(systemPath);
    if (!identity)
        return false;
    return std::any_of(files.begin(), files.end(), [&](const FileIdentity& file) {
        if (!(file == *identity))
            return false;
        // With no recorded path, matching device and inode is enough.
        if (file.path.empty())
            return true;
        // The recorded path must still name that inode, so an inode reused after removal does not
        // match.
        auto stillThere = IdentityOf(file.path);
        return stillThere && *stillThere == file;
    });
}

} // namespace app
