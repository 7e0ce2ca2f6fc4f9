#include "DynamicLibrary.h"

#include <dlfcn.h>

namespace rt {

namespace {
bool HasExtension(const std::string& path) {
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}
} // namespace

LoadResult LoadModule(const std::string& path) {
    std::string file = HasExtension(path) ? path : path + ".dll";
    void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* error = ::dlerror();
        return {nullptr, error ? error : "cannot load " + file};
    }
    return {module, {}};
}

void* FindSymbol(void* module, const char* name) { return module ? ::dlsym(module, name) : nullptr; }

// Ordinal exports are plain symbols named "#<n>" in our modules' export lists.
void* FindSymbolByOrdinal(void* module, unsigned ordinal) {
    std::string name = "#" + std::to_string(ordinal);
    return FindSymbol(module, name.c_str());
}

void UnloadModule(void* module) {
    if (module)
        ::dlclose(module);
}

} // namespace rt
