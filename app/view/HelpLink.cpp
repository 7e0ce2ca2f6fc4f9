/*
 * Reports on the window caption where the help page lies when no program could open it, using the
 * run directory as a system path.
 */
#include "HelpLink.h"

#include "WindowCaption.h"

#include "runtime/Gbk.h"
#include "runtime/commands/CoreCalls.h"

namespace app {

std::string HelpNotOpenedCaption(const std::string& programDirectoryUtf8) {
    return rt::Utf8ToGbk("没有能打开使用说明的程序，请用浏览器打开 " + programDirectoryUtf8 + "/help.html");
}

std::optional<int64_t> OnHelpNotOpened(std::span<const uint64_t>) {
    SetCaption(HelpNotOpenedCaption(rt::PathToSystem(rt::call::GetRunDirectory().str())));
    return std::nullopt;
}

} // namespace app
