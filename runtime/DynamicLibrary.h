#pragma once

// Loading external modules: load, find symbol, unload. Each reports failure by
// its result and keeps the loader's error text for the caller. Paths are UTF-8.
//
// Module names follow the Windows loader's habits: a name without extension
// gets ".dll", and inside a given directory names compare case-insensitively
// (ASCII letters), so "Kernel32.dll", "kernel32" and "KERNEL32.DLL" all find
// kernel32.dll.
//
// Ordinal exports: ELF has no export ordinals, so a module exports ordinal n as
// an extra symbol named OrdinalSymbolName(n), "Ordinal_<n>" (for example an
// alias of the function: __attribute__((alias("Function")))), next to its
// ordinary name.

#include <string>

namespace rt {

struct LoadResult {
    void* module = nullptr;
    std::string error; // empty on success
};

// The name with ".dll" appended when its last component has no extension.
std::string WithDefaultExtension(const std::string& name);
// Loads by name or path under the system loader's rules: a text without "/" is
// searched for (the program's run path, LD_LIBRARY_PATH, the system directories).
LoadResult LoadModule(const std::string& nameOrPath);
// Loads `name` from `directory` only, matching the file name case-insensitively.
LoadResult LoadModuleFromDirectory(const std::string& directory, const std::string& name);
// The address of an export by name, or nullptr.
void* FindSymbol(void* module, const char* name);
// The symbol under which a module exports `ordinal`.
std::string OrdinalSymbolName(unsigned ordinal);
// The address of an export by ordinal (below 65536), or nullptr.
void* FindSymbolByOrdinal(void* module, unsigned ordinal);
// Releases one load reference.
void UnloadModule(void* module);

} // namespace rt
