#include "CommandLinePath.h"

#include "Utf8Bytes.h"

#include <filesystem>

namespace app {

std::optional<std::string> AbsoluteCommandLinePath(const std::string& given, std::string* reason) {
    if (given.empty()) {
        *reason = "文件名为空";
        return std::nullopt;
    }
    if (!IsUtf8(given)) {
        *reason = ShownBytes(given) + "：文件名不是 UTF-8 编码，无法原样使用";
        return std::nullopt;
    }
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(given, ec);
    if (ec) {
        *reason = ShownBytes(given) + "：当前文件夹已不存在，请使用完整路径";
        return std::nullopt;
    }
    return absolute.lexically_normal().string();
}

} // namespace app
