// Runtime services 0 and 1: walking the files that match a pattern such as
// "dir/*.txt". Only the last part of the pattern may hold wildcards, "*" and "?"
// as on the platform the program was drawn for; "[" and "\" are plain characters,
// "*.*" matches every name (with or without a dot), and letters match without
// regard to case. Names come back as GBK texts without their directory.
//
// The attribute mask follows the platform's attribute bits: directories are
// reported only when it holds 0x10 (and files-only is false), hidden entries
// (names starting with ".") only when it holds 0x02; "." and ".." never are.

#include "Gates.h"
#include "Gbk.h"

#include <dirent.h>
#include <fnmatch.h>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace rt {
namespace {

constexpr int32_t kAttributeHidden = 0x02;
constexpr int32_t kAttributeDirectory = 0x10;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// fnmatch's own pattern language reduced to "*" and "?".
std::string ToFnmatchPattern(std::string_view wildcard) {
    if (wildcard == "*.*")
        return "*";
    std::string out;
    for (char c : wildcard) {
        if (c == '[' || c == ']' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

class FileSearch {
public:
    FileSearch(DIR* dir, std::string pattern, int32_t mask, bool filesOnly)
        : dir_(dir), pattern_(std::move(pattern)), mask_(mask), filesOnly_(filesOnly) {}

    // The next matching entry's UTF-8 name, or empty when none is left.
    std::string Next() {
        while (dirent* entry = ::readdir(dir_.get())) {
            std::string_view name = entry->d_name;
            if (name == "." || name == ".." || !Wanted(entry))
                continue;
            if (::fnmatch(pattern_.c_str(), entry->d_name, FNM_CASEFOLD) == 0)
                return std::string(name);
        }
        return {};
    }

private:
    bool Wanted(const dirent* entry) const {
        if (entry->d_name[0] == '.' && !(mask_ & kAttributeHidden))
            return false;
        bool directory = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info {};
            directory = ::fstatat(::dirfd(dir_.get()), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        return !directory || (!filesOnly_ && (mask_ & kAttributeDirectory));
    }

    std::unique_ptr<DIR, DirCloser> dir_;
    std::string pattern_;
    int32_t mask_;
    bool filesOnly_;
};

FileSearch* FromHandle(intptr_t handle) { return reinterpret_cast<FileSearch*>(handle); }

std::unique_ptr<FileSearch> StartSearch(std::string_view patternUtf8, int32_t mask, bool filesOnly) {
    auto slash = patternUtf8.rfind('/');
    // "name" searches the current directory, "/name" the root.
    std::string_view directory = slash == std::string_view::npos ? std::string_view(".")
                                 : slash == 0                    ? std::string_view("/")
                                                                 : patternUtf8.substr(0, slash);
    std::string_view wildcard = slash == std::string_view::npos ? patternUtf8 : patternUtf8.substr(slash + 1);
    if (wildcard.empty())
        return nullptr;
    DIR* dir = ::opendir(std::string(directory).c_str());
    if (!dir)
        return nullptr;
    return std::make_unique<FileSearch>(dir, ToFnmatchPattern(wildcard), mask, filesOnly);
}

} // namespace

char* FindFileNext(const char* patternGbk, int32_t attributeMask, bool filesOnly, intptr_t* searchHandle) {
    RT_GATE_CHECK(searchHandle != nullptr);
    std::string_view pattern = patternGbk ? patternGbk : "";
    if (!pattern.empty()) {
        FindFileClose(*searchHandle);
        *searchHandle =
            reinterpret_cast<intptr_t>(StartSearch(PathToSystem(pattern), attributeMask, filesOnly).release());
    }
    FileSearch* search = FromHandle(*searchHandle);
    std::string name = search ? search->Next() : std::string();
    if (name.empty()) {
        FindFileClose(*searchHandle);
        *searchHandle = 0;
        return nullptr;
    }
    return NewTextBlock(PathFromSystem(name));
}

void FindFileClose(intptr_t searchHandle) { delete FromHandle(searchHandle); }

} // namespace rt
