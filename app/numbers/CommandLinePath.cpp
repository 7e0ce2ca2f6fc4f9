/*
 * Checks that a command-line path is non-empty and UTF-8, then makes it absolute against the
 * current folder.
 */
#include "CommandLinePath.h"

#include "Utf8Bytes.h"

#include <filesystem>

namespace app {

rt::Result<std::string> AbsoluteCommandLinePath(const std::string& given) {
    if (given.empty())
        return rt::Status::Error("文件名为空");
    if (!IsUtf8(given))
        return rt::Status::Error(ShownBytes(given) + "：文件名不是 UTF-8 编码，无法原样使用");
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(given, ec);
    if (ec)
        return rt::Status::Error(ShownBytes(given) + "：当前文件夹已不存在，请使用完整路径");
    // lexically_normal turns "a/./b/../c" into "a/c" without touching the file system.
    return absolute.lexically_normal().string();
}

} // namespace app
