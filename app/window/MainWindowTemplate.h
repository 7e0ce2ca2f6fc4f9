#pragma once

// The tool's window template: one window, its sixteen records and the hidden
// popup menu, written from plain data with the template writer.

#include <cstddef>
#include <string>
#include <vector>

namespace app {

// The title, in GBK: "批量快递查询    鼠标双击呼出更多功能  或 鼠标右键".
std::string WindowTitle();
// The address the hyperlink box opens: the help page beside the program, as a file URL.
std::string HelpAddress(const std::string& programDirectoryUtf8);

std::vector<std::byte> BuildMainWindowTemplate(const std::string& programDirectoryUtf8);

} // namespace app
