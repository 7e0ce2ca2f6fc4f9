#include "ModuleState.h"

namespace wininet {

ModuleState& ModuleState::Instance() {
    static ModuleState state;
    return state;
}

ModuleState::~ModuleState() {
    // Handles left open are closed here so their transfers go before the share.
    for (auto& object : handles.RemoveAll())
        object->Cancel();
}

} // namespace wininet
