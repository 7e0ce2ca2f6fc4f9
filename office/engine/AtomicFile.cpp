/*
 * Replaces a file all at once: Create opens a hidden, uniquely named temporary file beside the
 * target, write streams bytes into it, and commit flushes, closes and renames it over the target.
 * The object owns the descriptor and, until commit succeeds, the temporary name, which the
 * destructor removes. Moving hands both over and leaves the source owning nothing. Calls run
 * Create, then write any number of times, then commit once.
 */
#include "AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace office::engine {
namespace {

// How many random names Create tries; only an EEXIST on every one of them ends in the "no free
// temporary name" error.
constexpr int kNameAttempts = 16;

std::string RandomSuffix() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::string suffix(8, 'x');
    for (char& c : suffix)
        c = kAlphabet[device() % (sizeof kAlphabet - 1)];
    return suffix;
}

} // namespace

std::string ErrorText(int error) {
    char buffer[256];
    // The GNU strerror_r answers a pointer that may or may not be the buffer.
    return strerror_r(error, buffer, sizeof buffer);
}

Result<AtomicFile> AtomicFile::Create(const std::string& target) {
    std::filesystem::path path(target);
    if (path.filename().empty())
        return Status::Error("\"" + target + "\" does not name a file");
    std::filesystem::path folder = path.parent_path();
    // A hidden name beside the target, so the rename stays within one file system.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = ".";
        // For the target "out/book.xls" this forms a name such as ".book.xls.k3f9a0zq.tmp" in
        // "out".
        name.append(path.filename().string()).append(".").append(RandomSuffix()).append(".tmp");
        std::filesystem::path temporary = folder / name;
        // O_EXCL fails instead of opening a file that already exists, so a name already taken is
        // skipped rather than overwritten; the 0666 mode is still narrowed by the umask.
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            int error = errno;
            // A bare file name has an empty parent path, meaning the current folder.
            std::string where = folder.empty() ? std::string(".") : folder.string();
            return Status::Error("cannot create a file in " + where + ": " + ErrorText(error));
        }
        // A replaced file keeps its permissions.
        struct stat existing;
        // Only a regular file's mode bits are copied; if fchmod fails, the new file keeps its
        // default mode.
        if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
            (void)::fchmod(fd, existing.st_mode & 07777);
        return AtomicFile(target, temporary.string(), fd);
    }
    return Status::Error("cannot find a free temporary name beside " + target);
}

AtomicFile::AtomicFile(std::string target, std::string temporary, int fd)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)), fd_(other.fd_),
      committed_(other.committed_) {
    other.fd_ = -1;
    other.committed_ = true; // the moved-from object owns nothing to remove
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_)
        ::unlink(temporary_.c_str());
}

Status AtomicFile::failure(const std::string& doing, int error) const {
    return Status::Error("cannot " + doing + " " + target_ + ": " + ErrorText(error));
}

Status AtomicFile::write(const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // A write may take fewer bytes than asked, so the loop moves past what was taken; an
        // interrupted call is retried.
        ssize_t n = ::write(fd_, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failure("write", errno);
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return Status::Ok();
}

Status AtomicFile::commit() {
    if (fd_ < 0)
        return Status::Error("the file " + target_ + " was already committed");
    int fd = fd_;
    // Clearing fd_ first means a second commit reports "already committed" and the destructor does
    // not close the descriptor again, even when fsync fails. The temporary file is still removed,
    // because committed_ stays false.
    fd_ = -1;
    if (::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        return failure("write", error);
    }
    if (::close(fd) != 0)
        return failure("write", errno);
    // rename replaces the target in one step because both names are in the same folder.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return failure("replace", errno);
    // Set only after the rename, so the destructor no longer unlinks the temporary name, which no
    // longer exists.
    committed_ = true;
    // Make the rename itself durable; a failure here loses nothing already written.
    std::filesystem::path folder = std::filesystem::path(target_).parent_path();
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return Status::Ok();
}

} // namespace office::engine
