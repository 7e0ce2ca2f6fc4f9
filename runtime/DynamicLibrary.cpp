/*
 * Loads modules through dlopen with the Windows loader's naming habits: a name without extension
 * gets ".dll", and a load from a given directory picks the file whose name matches ignoring ASCII
 * case. Ordinal lookups become name lookups of OrdinalSymbolName. Failure comes back as a null
 * module with the loader's error text.
 */
#include "DynamicLibrary.h"

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>

namespace rt {

namespace {

// Only a dot after the last slash counts, so "lib.d/user32" has no extension and becomes
// "lib.d/user32.dll".
bool HasExtension(const std::string& path) {
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// The directory entry that `file` names: the exact name when it exists, otherwise
// the first (in name order) that differs only in letter case; empty when none does.
std::string FindEntry(const std::filesystem::path& directory, const std::string& file) {
    std::error_code ec;
    // The exact name is tried first; a filesystem error leaves `ec` set, `exists` false and the
    // iterator empty, so the result is then empty.
    if (std::filesystem::exists(directory / file, ec))
        return file;
    std::string found;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
        std::string name = entry.path().filename().string();
        // Keeping the smallest name makes the pick among case variants such as "A.dll" and "a.dll"
        // independent of the directory's listing order.
        if (EqualIgnoringAsciiCase(name, file) && (found.empty() || name < found))
            found = name;
    }
    return found;
}

LoadResult Open(const std::string& file) {
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at
    // the first call.
    void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* error = ::dlerror();
        return {nullptr, error ? error : "cannot load " + file};
    }
    return {module, {}};
}

} // namespace

std::string WithDefaultExtension(const std::string& name) { return HasExtension(name) ? name : name + ".dll"; }

LoadResult LoadModule(const std::string& nameOrPath) { return Open(WithDefaultExtension(nameOrPath)); }

LoadResult LoadModuleFromDirectory(const std::string& directory, const std::string& name) {
    std::string file = WithDefaultExtension(name);
    std::string entry = FindEntry(directory, file);
    if (entry.empty())
        return {nullptr, directory + "/" + file + ": no such module"};
    return Open(directory + "/" + entry);
}

void* FindSymbol(void* module, const char* name) { return module ? ::dlsym(module, name) : nullptr; }

std::string OrdinalSymbolName(unsigned ordinal) { return "Ordinal_" + std::to_string(ordinal); }

void* FindSymbolByOrdinal(void* module, unsigned ordinal) {
    // Ordinals are 16-bit, so larger values are never looked up.
    if (ordinal > 0xFFFF)
        return nullptr;
    return FindSymbol(module, OrdinalSymbolName(ordinal).c_str());
}

void UnloadModule(void* module) {
    if (module)
        ::dlclose(module);
}

} // namespace rt
