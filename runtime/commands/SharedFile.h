#pragma once

// A file opened with an access and a sharing mode that other opens must honour.
//
// Sharing is kept with open-file-description (OFD) record locks, which are tied to
// one open() rather than to the process, so two opens inside this process see each
// other exactly as two opens in different processes do. Each open holds shared locks
// on four marker bytes far past any real content: "opened for reading", "opened for
// writing", "denies reading", "denies writing". It places its own markers first and
// then looks for the opposite markers of others (reading against "denies reading",
// "denies reading" against "opened for reading", and so on), so of two conflicting
// opens racing each other at least one fails. The locks are advisory: programs that
// do not look at them are not kept out. On a file system without record locks the
// sharing is simply not enforced, and a write-only open of a file this process may
// not read (shared locks need a readable descriptor) is seen by no other open.

#include <cstdint>
#include <optional>
#include <utility>

namespace rt::core {

// An owned POSIX descriptor; -1 is none.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

enum class FileAccess { Read, Write, ReadWrite };

// What others may do while the file is open.
enum class FileSharing { DenyNone, DenyRead, DenyWrite, DenyAll };

struct FileOpenRequest {
    FileAccess access = FileAccess::Read;
    bool create = false;   // create when missing
    bool truncate = false; // empty an existing file (only once the sharing check has passed)
    FileSharing sharing = FileSharing::DenyNone;
};

class SharedFile {
public:
    // Opens a UTF-8 path; nullopt when it cannot be opened, is a directory or the sharing conflicts.
    static std::optional<SharedFile> Open(const char* path, const FileOpenRequest& request);

    int fd() const { return file_.get(); }

private:
    SharedFile(UniqueFd file, UniqueFd lockHolder) : file_(std::move(file)), lockHolder_(std::move(lockHolder)) {}

    UniqueFd file_;
    // Shared locks need a readable descriptor; a write-only file gets a read-only twin for them.
    UniqueFd lockHolder_;
};

} // namespace rt::core
