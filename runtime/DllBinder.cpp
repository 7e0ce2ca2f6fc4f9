// FIXME: minimal binder; the full search order comes next.
#include "DynamicLibrary.h"
#include "RuntimeApp.h"

namespace rt {

void* RuntimeApp::BindDllCommand(int32_t number) {
    return dll.entries.at(static_cast<size_t>(number)).load();
}

void RuntimeApp::ReleaseDllModules() {
    for (auto& module : dll.modules)
        UnloadModule(module.exchange(nullptr));
    dll.libraryNames.clear();
    dll.exportNames.clear();
    dll.modules.clear();
    dll.entries.clear();
}

} // namespace rt
