#pragma once

// Texts that units hand to the runtime: results of commands and event arguments
// are new blocks from RuntimeNotify 2024; the empty text is the null text.

#include "runtime/Gates.h"

#include <cstring>
#include <string_view>

namespace units {

inline char* NewRuntimeText(std::string_view gbk) {
    if (gbk.empty())
        return nullptr;
    auto* block =
        reinterpret_cast<char*>(rt::RuntimeNotify(rt::notify::kAllocate, static_cast<intptr_t>(gbk.size() + 1), 0));
    std::memcpy(block, gbk.data(), gbk.size());
    block[gbk.size()] = '\0';
    return block;
}

} // namespace units
