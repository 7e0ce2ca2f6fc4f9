// ReadWholeFile, FileOpen, FileClose and FileWriteLines. File names are GBK texts
// and become UTF-8 only at the system call; contents pass through untouched.

#include "CommandResults.h"
#include "CoreCommands.h"
#include "SharedFile.h"
#include "ValueText.h"
#include "runtime/Gbk.h"
#include "runtime/OpenFileTable.h"
#include "runtime/RuntimeApp.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace rt::core {
namespace {

constexpr int32_t kDefaultMode = 3;
constexpr int32_t kDefaultSharing = 1;

// Modes 1-6: access, whether the file is created when missing, and whether it is emptied.
constexpr FileOpenRequest kModes[] = {
    {FileAccess::Read, false, false}, {FileAccess::Write, false, false}, {FileAccess::ReadWrite, false, false},
    {FileAccess::Write, true, true},  {FileAccess::Write, true, false},  {FileAccess::ReadWrite, true, false},
};
// Sharing 1-4.
constexpr FileSharing kSharings[] = {FileSharing::DenyNone, FileSharing::DenyRead, FileSharing::DenyWrite,
                                     FileSharing::DenyAll};

std::optional<SharedFile> OpenNamed(std::string_view nameGbk, FileOpenRequest request) {
    if (nameGbk.empty())
        return std::nullopt;
    std::string path = PathToSystem(nameGbk);
    return SharedFile::Open(path.c_str(), request);
}

// Reads until the end of the file or the first error; what was read is kept either way.
std::string ReadToEnd(int fd) {
    struct stat info {};
    std::string content;
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        content.reserve(static_cast<size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return content;
        content.append(chunk, static_cast<size_t>(n));
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Writes the lines; on failure puts the position back and, since everything past the
// old end came from this call, cuts a regular file back to its old length.
bool WriteOrRollBack(int fd, std::string_view lines) {
    off_t position = ::lseek(fd, 0, SEEK_CUR);
    struct stat before {};
    bool regular = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
    if (WriteAll(fd, lines))
        return true;
    if (position >= 0)
        ::lseek(fd, position, SEEK_SET);
    struct stat after {};
    if (regular && ::fstat(fd, &after) == 0 && after.st_size > before.st_size)
        (void)::ftruncate(fd, before.st_size);
    return false;
}

} // namespace

void ReadWholeFile(Triplet* result, int32_t count, const Triplet* args) {
    auto file = OpenNamed(TextArgument(count, args, 0), {FileAccess::Read, false, false, FileSharing::DenyWrite});
    std::string content = file ? ReadToEnd(file->fd()) : std::string();
    ReturnByteSet(result, content.data(), content.size());
}

void FileOpen(Triplet* result, int32_t count, const Triplet* args) {
    int32_t mode = OptionalInt(count, args, 1).value_or(kDefaultMode);
    int32_t sharing = OptionalInt(count, args, 2).value_or(kDefaultSharing);
    ReturnInt(result, 0);
    if (mode < 1 || mode > 6 || sharing < 1 || sharing > 4)
        return;
    FileOpenRequest request = kModes[mode - 1];
    request.sharing = kSharings[sharing - 1];
    if (auto file = OpenNamed(TextArgument(count, args, 0), request))
        ReturnInt(result, RuntimeApp::Instance().openFiles->Register(std::move(*file)));
}

void FileClose(Triplet* result, int32_t count, const Triplet* args) {
    (void)result;
    RuntimeApp::Instance().openFiles->Close(Arg(count, args, 0).asInt());
}

void FileWriteLines(Triplet* result, int32_t count, const Triplet* args) {
    std::string lines;
    for (int32_t i = 1; i < count; ++i) {
        const Triplet& value = args[i];
        if (value.type == kTypeText)
            lines += value.text();
        else if (!AppendScalarText(value, lines))
            continue; // a value without a text form writes no line at all
        lines += "\r\n";
    }
    bool written = false;
    bool registered = RuntimeApp::Instance().openFiles->WithDescriptor(
        Arg(count, args, 0).asInt(), [&](int fd) { written = WriteOrRollBack(fd, lines); });
    ReturnBool(result, registered && written);
}

} // namespace rt::core
