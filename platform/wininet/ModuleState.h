#pragma once

// Everything the module keeps for the process: the libcurl share, the pool of
// transfers and the handle table. Created on first use, released when the module is
// unloaded.

#include "CurlShare.h"
#include "HandleTable.h"
#include "LastError.h"
#include "TransferPool.h"

namespace wininet {

class ModuleState {
public:
    static ModuleState& Instance();
    ~ModuleState();

    // Declared in dependency order: handles hold transfers, transfers use the share.
    CurlShare share;
    TransferPool transfers{share.get()};
    HandleTable handles;

private:
    ModuleState() = default;
};

// The object of an open handle of type T; null with the last error set otherwise.
template <class T> std::shared_ptr<T> LookUp(HINTERNET handle) {
    auto object = ModuleState::Instance().handles.Find(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (object->kind() != T::kKind) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    return std::static_pointer_cast<T>(object);
}

} // namespace wininet
