#pragma once

// A fresh directory under the system's temporary directory, removed with its contents.

#include "runtime/Gbk.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace rt {

class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "parcel-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    bool ok() const { return !path_.empty(); }
    // The UTF-8 path of a name inside the directory.
    std::string Path(std::string_view utf8Name) const { return path_ + "/" + std::string(utf8Name); }
    // The same path as the GBK text the file commands take.
    std::string GbkPath(std::string_view utf8Name) const { return Utf8ToGbk(Path(utf8Name)); }

    void Write(std::string_view utf8Name, std::string_view content) const {
        std::ofstream(Path(utf8Name), std::ios::binary) << content;
    }
    std::string Read(std::string_view utf8Name) const {
        std::ifstream in(Path(utf8Name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(std::string_view utf8Name) const { return std::filesystem::exists(Path(utf8Name)); }

private:
    std::string path_;
};

} // namespace rt
