#pragma once

// Loading external modules: load, find symbol, unload. Each reports failure by
// its result and keeps the loader's error text for the caller.

#include <string>

namespace rt {

struct LoadResult {
    void* module = nullptr;
    std::string error; // empty on success
};

// Loads a module by path (UTF-8). A name without extension gets ".dll".
LoadResult LoadModule(const std::string& path);
// The address of an export by name, or nullptr.
void* FindSymbol(void* module, const char* name);
// The address of an export by ordinal (below 65536), or nullptr.
void* FindSymbolByOrdinal(void* module, unsigned ordinal);
// Releases one load reference.
void UnloadModule(void* module);

} // namespace rt
