#include "runtime/files/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace rt {
namespace {

constexpr int kNameAttempts = 16;

// The temporaries of saves in progress, for removal from a signal handler: fixed slots,
// claimed and released with atomics, their paths copied in, so the handler needs
// neither a lock nor the heap. A path too long for a slot is not listed.
struct LiveSlot {
    std::atomic<bool> claimed{false};
    std::atomic<bool> listed{false};
    char path[4096];
};
constexpr int kLiveSlots = 32;
LiveSlot g_liveTemporaries[kLiveSlots];

int ListTemporary(const std::string& path) {
    if (path.size() >= sizeof g_liveTemporaries[0].path)
        return -1;
    for (int i = 0; i < kLiveSlots; ++i) {
        bool expected = false;
        LiveSlot& slot = g_liveTemporaries[i];
        if (!slot.claimed.compare_exchange_strong(expected, true))
            continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.listed.store(true);
        return i;
    }
    return -1;
}

void UnlistTemporary(int index) {
    if (index < 0)
        return;
    g_liveTemporaries[index].listed.store(false);
    g_liveTemporaries[index].claimed.store(false);
}

// The file a save replaces: the target, or what a symbolic link there names; nullopt
// with the reason when the link cannot be followed.
std::optional<std::string> ReplacedFile(const std::string& target, std::string& error) {
    struct stat link {};
    if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return target;
    std::error_code ec;
    std::filesystem::path named = std::filesystem::weakly_canonical(target, ec);
    if (ec) {
        error = "cannot follow the link " + target + ": " + ec.message();
        return std::nullopt;
    }
    return named.string();
}

std::string RandomSuffix() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::string suffix(8, 'x');
    for (char& c : suffix)
        c = kAlphabet[device() % (sizeof kAlphabet - 1)];
    return suffix;
}

// The system's text for an errno value.
std::string ErrorText(int error) {
    char buffer[256];
    // The GNU strerror_r answers a pointer that may or may not be the buffer.
    return strerror_r(error, buffer, sizeof buffer);
}

} // namespace

void RemoveLiveTemporaries() {
    for (auto& slot : g_liveTemporaries) {
        if (!slot.listed.load())
            continue;
        ::unlink(slot.path);
        // Then its private folder: the path up to its last slash, copied on the stack.
        char folder[sizeof slot.path];
        size_t end = 0;
        for (size_t i = 0; i < sizeof slot.path && slot.path[i] != '\0'; ++i)
            if (slot.path[i] == '/')
                end = i;
        if (end == 0)
            continue;
        for (size_t i = 0; i < end; ++i)
            folder[i] = slot.path[i];
        folder[end] = '\0';
        ::rmdir(folder);
    }
}

Result<AtomicFile> AtomicFile::Create(const std::string& requested, int* systemError) {
    auto fail = [&](std::string message, int error) -> Result<AtomicFile> {
        if (systemError)
            *systemError = error;
        return Status::Error(std::move(message));
    };
    if (std::filesystem::path(requested).filename().empty())
        return fail("\"" + requested + "\" does not name a file", EINVAL);
    std::string followError;
    auto replaced = ReplacedFile(requested, followError);
    if (!replaced)
        return fail(followError, ENOENT);
    const std::string target = *replaced;
    std::filesystem::path path(target);
    struct stat existing {};
    bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return fail(requested + " is not a regular file; it is not replaced", kNotRegularFile);
    std::filesystem::path folder = path.parent_path();
    // A hidden folder of our own beside the target, so the rename stays within one file
    // system and no one else can put anything in place of the temporary: a writer that
    // reopens it by name (libxlsxwriter does when it closes a workbook) reaches our file.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = ".";
        name.append(path.filename().string()).append(".").append(RandomSuffix()).append(".tmp");
        std::filesystem::path privateFolder = folder / name;
        if (::mkdir(privateFolder.c_str(), 0700) != 0) {
            int error = errno;
            if (error == EEXIST)
                continue;
            std::string where = folder.empty() ? std::string(".") : folder.string();
            return fail("cannot create a file in " + where + ": " + ErrorText(error), error);
        }
        std::filesystem::path temporary = privateFolder / path.filename();
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            int error = errno;
            ::rmdir(privateFolder.c_str());
            return fail("cannot create a file in " + privateFolder.string() + ": " + ErrorText(error), error);
        }
        // A replaced file keeps its owner and group where this user may give them (the group
        // when the user belongs to it), then its permissions, before any byte is written.
        if (exists) {
            if (::fchown(fd, existing.st_uid, existing.st_gid) != 0)
                (void)::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
            (void)::fchmod(fd, existing.st_mode & 07777);
        }
        struct stat created {};
        (void)::fstat(fd, &created);
        AtomicFile file(target, temporary.string(), fd);
        file.inode_ = created.st_ino;
        file.liveSlot_ = ListTemporary(file.temporary_);
        return file;
    }
    return fail("cannot find a free temporary name beside " + target, EEXIST);
}

AtomicFile::AtomicFile(std::string target, std::string temporary, int fd)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)), fd_(other.fd_), inode_(other.inode_),
      committed_(other.committed_), liveSlot_(other.liveSlot_) {
    other.fd_ = -1;
    other.liveSlot_ = -1;
    other.committed_ = true; // the moved-from object owns nothing to remove
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!temporary_.empty()) {
        if (!committed_)
            ::unlink(temporary_.c_str());
        ::rmdir(std::filesystem::path(temporary_).parent_path().c_str());
    }
    UnlistTemporary(liveSlot_);
}

Status AtomicFile::failure(const std::string& doing, int error) {
    systemError_ = error;
    return Status::Error("cannot " + doing + " " + target_ + ": " + ErrorText(error));
}

Status AtomicFile::write(const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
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
    fd_ = -1;
    if (::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        return failure("write", error);
    }
    if (::close(fd) != 0)
        return failure("write", errno);
    // Only the file made here is put in place, never whatever now has its name.
    struct stat now {};
    if (::lstat(temporary_.c_str(), &now) != 0 || !S_ISREG(now.st_mode) || now.st_ino != inode_)
        return failure("replace", EEXIST);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return failure("replace", errno);
    committed_ = true;
    UnlistTemporary(std::exchange(liveSlot_, -1));
    // Make the rename itself durable; a failure here loses nothing already written.
    std::filesystem::path folder = std::filesystem::path(target_).parent_path();
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return Status::Ok();
}

} // namespace rt
