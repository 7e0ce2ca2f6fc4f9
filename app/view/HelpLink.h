#pragma once

// The help page behind the window's link "使用说明": what the caption says when the
// desktop has no program to open it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace app {

// The caption when the help page could not be opened (GBK): where the page is, so the
// user can open it by hand.
std::string HelpNotOpenedCaption(const std::string& programDirectoryUtf8);

std::optional<int64_t> OnHelpNotOpened(std::span<const uint64_t> args);

} // namespace app
