/*
 * Turns a Trouble into the user's message: the kind is looked up in a fixed text table, and the
 * place and the closing clause are appended.
 */
#include "Reasons.h"

namespace history {
namespace {

struct TroubleText {
    Trouble trouble;
    const char* text;
};

constexpr TroubleText kTroubleTexts[] = {
    {Trouble::CannotOpen, "无法打开历史记录"},           {Trouble::Corrupt, "历史记录文件已损坏"},
    {Trouble::NotOurs, "不是本工具的历史记录"},          {Trouble::Newer, "历史记录来自更新版本的本工具"},
    {Trouble::ReadOnly, "历史记录只读，无法写入"},       {Trouble::Locked, "历史记录被其他程序占用"},
    {Trouble::DiskFull, "磁盘已满，历史记录无法写入"},   {Trouble::Failed, "历史记录读写出错"},
    {Trouble::NoDriver, "缺少历史数据库的驱动"},         {Trouble::Unreachable, "连不上历史数据库服务器"},
    {Trouble::LoginRefused, "历史数据库服务器拒绝登录"},
};

} // namespace

std::string ReasonText(Trouble trouble, std::string_view where) {
    // The fallback is used only for a Trouble without an entry; each enumerator currently has one.
    const char* text = "历史记录出错";
    for (const TroubleText& entry : kTroubleTexts)
        if (entry.trouble == trouble)
            text = entry.text;
    // `where` goes inside full-width parentheses, so an empty `where` still leaves the pair "（）".
    return std::string(text) + "（" + std::string(where) + "），本次不记录历史";
}

} // namespace history
