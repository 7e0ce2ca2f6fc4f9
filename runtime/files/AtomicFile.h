#pragma once

// A file replaced all at once. Content goes to a temporary file, created exclusively in
// a private folder (mode 0700, a fresh name) in the target's folder; commit() flushes it to
// disk, checks that the temporary is still the file it made, and renames it over the
// target, so the target is either the old file, whole, or the new one, whole, and of two
// saves at once the last to commit wins whole. A target that is a symbolic link is
// followed: the file it names is replaced and the link stays. A target that exists but is
// not a regular file (a device, a FIFO, a directory) is refused and never replaced. The
// replaced file's owner and group (as far as the user may give them) and permissions are
// kept; other hard links to it keep the old content. A temporary file that is not
// committed is removed with its folder, by the destructor or, when the process is ended by
// a signal, by RemoveLiveTemporaries.

#include "runtime/files/Status.h"

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace rt {

class AtomicFile {
public:
    // Creates the temporary file; fails with the reason when the target is not a
    // regular file or the folder cannot take it (missing, read-only, full).
    // `systemError`, when given, receives the errno of a failure (kNotRegularFile for a
    // target that is not a regular file).
    static Result<AtomicFile> Create(const std::string& target, int* systemError = nullptr);

    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&&) = delete;
    AtomicFile(const AtomicFile&) = delete;
    ~AtomicFile();

    // Where a writer that opens files by name (libxlsxwriter) puts the content: in the
    // private folder, so only this process reaches it by that name.
    const std::string& temporaryPath() const { return temporary_; }

    Status write(const void* data, size_t size);
    // Flushes, closes and renames; the file is then the target.
    Status commit();
    // The errno of the last failed write or commit, 0 when none failed.
    int systemError() const { return systemError_; }

private:
    AtomicFile(std::string target, std::string temporary, int fd);
    Status failure(const std::string& doing, int error);

    std::string target_; // the file replaced, symbolic links followed
    std::string temporary_;
    int fd_ = -1;
    ino_t inode_ = 0; // of the temporary made
    bool committed_ = false;
    int liveSlot_ = -1; // where the temporary is listed for RemoveLiveTemporaries
    int systemError_ = 0;
};

// The systemError of a save refused because its target is not a regular file.
inline constexpr int kNotRegularFile = -1;

// Removes every temporary file of a save not yet committed. Async-signal-safe: for a
// handler of a signal that ends the process.
void RemoveLiveTemporaries();

} // namespace rt
