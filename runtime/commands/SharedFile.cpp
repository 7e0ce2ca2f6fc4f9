/*
 * Opens a file and enforces its sharing mode through open-file-description locks on marker bytes.
 * Open builds the open flags, rejects directories, then picks the descriptor that will hold the
 * locks: the file itself when it can read, otherwise a read-only twin. ClaimSharing places this
 * open's shared markers on the holder and then probes for the opposite markers of other opens.
 * Only after that check passes is the file emptied. UniqueFd closes its descriptor on destruction
 * and on move-assignment, so every early return releases what was opened.
 */
#include "SharedFile.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace rt::core {

// Self-assignment is skipped so the descriptor is not closed and then adopted.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0)
        ::close(fd_);
}

namespace {

enum Marker : off_t { OpenedForReading, OpenedForWriting, DeniesReading, DeniesWriting };

// The four markers occupy bytes kMarkerBase to kMarkerBase + 3 (DeniesWriting is kMarkerBase + 3).
// Each is one byte long, so start plus length stays below LLONG_MAX.
constexpr off_t kMarkerBase = LLONG_MAX - 16;

bool Reads(FileAccess a) { return a != FileAccess::Write; }
bool Writes(FileAccess a) { return a != FileAccess::Read; }
bool DeniesRead(FileSharing s) { return s == FileSharing::DenyRead || s == FileSharing::DenyAll; }
bool DeniesWrite(FileSharing s) { return s == FileSharing::DenyWrite || s == FileSharing::DenyAll; }

struct flock MarkerLock(Marker marker, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kMarkerBase + marker;
    lock.l_len = 1;
    return lock;
}

enum class LockResult { Placed, Conflict, Unsupported };

LockResult PlaceMarker(int fd, Marker marker) {
    struct flock lock = MarkerLock(marker, F_RDLCK);
    // Any error other than EAGAIN or EACCES counts as Unsupported, and ClaimSharing ignores that
    // result, so sharing goes unenforced there.
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return LockResult::Placed;
    // Someone else holds the byte exclusively: treat it as a refusal.
    return errno == EAGAIN || errno == EACCES ? LockResult::Conflict : LockResult::Unsupported;
}

// Whether an open other than the one behind fd holds the marker.
bool OthersHold(int fd, Marker marker) {
    // A probe for a write lock is refused by any shared lock that another open holds, while this
    // open's own locks are not reported.
    struct flock lock = MarkerLock(marker, F_WRLCK);
    return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

int OpenFlags(const FileOpenRequest& request) {
    int access = request.access == FileAccess::Read    ? O_RDONLY
                 : request.access == FileAccess::Write ? O_WRONLY
                                                       : O_RDWR;
    return access | O_CLOEXEC | O_NOCTTY | (request.create ? O_CREAT : 0);
}

// A read-only twin of a write-only descriptor, reopened through /proc so it is the same file.
UniqueFd ReadableTwin(int fd) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    return UniqueFd(::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
}

// Places this open's markers and checks those of the others; false on a conflict.
bool ClaimSharing(int holder, int probe, const FileOpenRequest& request) {
    struct Claim {
        bool wanted;
        Marker mine;
        Marker opposite;
    };
    // Example: a write-only open that denies reading wants OpenedForWriting and DeniesReading, and
    // then probes for DeniesWriting and OpenedForReading.
    const Claim claims[] = {
        {Reads(request.access), OpenedForReading, DeniesReading},
        {Writes(request.access), OpenedForWriting, DeniesWriting},
        {DeniesRead(request.sharing), DeniesReading, OpenedForReading},
        {DeniesWrite(request.sharing), DeniesWriting, OpenedForWriting},
    };
    // With no holder (the twin could not be opened), no markers are placed, but other opens are
    // still probed.
    if (holder >= 0) {
        for (const Claim& claim : claims)
            if (claim.wanted && PlaceMarker(holder, claim.mine) == LockResult::Conflict)
                return false;
    }
    for (const Claim& claim : claims)
        if (claim.wanted && OthersHold(probe, claim.opposite))
            return false;
    return true;
}

} // namespace

std::optional<SharedFile> SharedFile::Open(const char* path, const FileOpenRequest& request) {
    if (!path || !*path)
        return std::nullopt;
    UniqueFd file(::open(path, OpenFlags(request), 0666));
    if (!file)
        return std::nullopt;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || S_ISDIR(info.st_mode))
        return std::nullopt;

    UniqueFd twin = Reads(request.access) ? UniqueFd() : ReadableTwin(file.get());
    int holder = Reads(request.access) ? file.get() : twin.get();
    // When there is no holder, the write-only file descriptor itself does the probing.
    int probe = holder >= 0 ? holder : file.get();
    if (!ClaimSharing(holder, probe, request))
        return std::nullopt;

    // Emptying waits for the sharing check, so a refused open leaves the content alone.
    if (request.truncate && S_ISREG(info.st_mode) && ::ftruncate(file.get(), 0) != 0)
        return std::nullopt;
    return SharedFile(std::move(file), std::move(twin));
}

} // namespace rt::core
