#pragma once

// Which file a path names: its device and inode, so that two names of one file (a link, a
// relative and an absolute path, /dev/stdin redirected from it) are known to be the same.
// The tool refuses to write an output over a file it read numbers from.

#include <sys/types.h>

#include <optional>
#include <span>
#include <string>

namespace app {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    // The path it was read through, when there was one: a file removed since may hand its
    // inode to a new file, which is then no longer the one that was read.
    std::string path;
    bool operator==(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

// The file a system path names, links followed; nullopt when there is none (yet).
std::optional<FileIdentity> IdentityOf(const std::string& systemPath);

// True when the path names one of the files, as long as that file is still where it was
// read from (a file removed since is no input any more, whatever reuses its inode).
bool NamesOneOf(const std::string& systemPath, std::span<const FileIdentity> files);

} // namespace app
