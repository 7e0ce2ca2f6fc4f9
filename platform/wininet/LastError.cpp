#include "LastError.h"

#include <dlfcn.h>
#include <string>

namespace wininet {

namespace {

using SetLastErrorFn = void (*)(DWORD);

// kernel32's setter, resolved once from the module file beside this one. The load
// reference is kept for the life of the process, like a Windows import. Without
// kernel32 there is no one to read the code, and it is dropped.
SetLastErrorFn Kernel32Setter() {
    static const SetLastErrorFn setter = []() -> SetLastErrorFn {
        Dl_info self{};
        if (!::dladdr(reinterpret_cast<void*>(&Kernel32Setter), &self) || !self.dli_fname)
            return nullptr;
        std::string path = self.dli_fname;
        size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            return nullptr; // only ever the file in this module's own directory
        path = path.substr(0, slash + 1) + "kernel32.dll";
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        return module ? reinterpret_cast<SetLastErrorFn>(::dlsym(module, "SetLastError")) : nullptr;
    }();
    return setter;
}

} // namespace

void SetLastError(DWORD code) {
    if (auto setter = Kernel32Setter())
        setter(code);
}

} // namespace wininet
