/*
 * Turns runtime error codes into GBK messages and reports them. A registered hook gets the first
 * chance; otherwise the text goes to standard error as UTF-8 and to the window system's error box.
 * The program then exits with -1 without running exit routines.
 */
#include "Gates.h"
#include "Gbk.h"
#include "RuntimeApp.h"
#include "WindowSystem.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace rt {
namespace {

// Messages of RaiseRuntimeError, codes 1 to 11.
constexpr std::array<const char*, 11> kErrorMessages = {
    "数组成员引用下标超出定义范围",
    "未得到所需要的数值型数据",
    "引用数组成员时维数不为1且不等于该数组目前所具有的维数",
    "数组成员引用下标必须大于等于1",
    "数据或数组类型不匹配",
    "调用DLL命令后发现堆栈错误",
    "子语句参数未返回数据或者返回了非系统基本类型或数组型数据",
    "被比较数据只能使用等于或不等于命令比较",
    "“多项选择”命令的索引值参数小于零或超出了所提供参数表范围",
    "“重定义数组”命令的数组维定义参数值必须大于零或单维时大于等于零",
    "所提供参数的数据类型不符合要求",
};

} // namespace

std::string RuntimeErrorMessage(int32_t code) {
    // Codes outside 1..11 get the empty message. Code 3, for example, reads kErrorMessages[2].
    if (code < 1 || code > static_cast<int32_t>(kErrorMessages.size()))
        return {};
    return Gbk(kErrorMessages[static_cast<size_t>(code - 1)]);
}

std::string RuntimeErrorText(std::string_view messageGbk, int32_t code) {
    // Each part is GBK. The code line is left out for code 0, and the message line for an empty
    // message.
    std::string text = Gbk("运行时出错!") + "\r\n\r\n";
    if (code != 0)
        text += Gbk("错误代码：") + std::to_string(code) + "\r\n\r\n";
    if (!messageGbk.empty())
        text += Gbk("错误信息：") + std::string(messageGbk) + "\r\n";
    return text;
}

void ShowRuntimeError(std::string_view messageGbk, int32_t code) {
    auto& app = RuntimeApp::Instance();
    ++app.eventSuspension;

    bool handled = false;
    // exchange(true) keeps the hook from being re-entered: an error raised while it runs skips the
    // hook and goes straight to the text and box.
    if (app.errorHook && !app.errorHookRunning.exchange(true)) {
        // The copy gives the hook a NUL-terminated string, which a string_view need not be.
        std::string message(messageGbk);
        handled = app.errorHook(code, message.c_str()) != 0;
        app.errorHookRunning = false;
    }
    if (!handled) {
        std::string text = RuntimeErrorText(messageGbk, code);
        std::string shown = GbkToUtf8(text);
        std::fwrite(shown.data(), 1, shown.size(), stderr);
        std::fflush(stderr);
        if (app.windowSystem)
            app.windowSystem->ShowErrorBox(text);
    }

    // No exit routine runs after a runtime error.
    app.exitRoutines.clear();
    ExitProgram(-1);
}

void RaiseRuntimeError(int32_t code) { ShowRuntimeError(RuntimeErrorMessage(code), code); }

} // namespace rt
