// The window gates of the runtime: LoadStartupWindow and RunProgram.

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/RuntimeApp.h"
#include "runtime/window/QtWindowSystem.h"
#include "runtime/window/WindowLoader.h"

namespace rt {

void LoadStartupWindow(uint32_t windowId) {
    if (!LoadWindow(windowId))
        ShowRuntimeError(Gbk("载入启动窗口失败"), 0);
}

void RunProgram() {
    RuntimeApp::Instance().programStarted = true;
    QtWindowSystem::Get().loop().Run();
}

} // namespace rt
