#include "Gates.h"
#include "MainThreadCalls.h"

namespace rt {

Triplet CallCoreCommand(CommandEntry entry, int32_t count, const Triplet* args) {
    RT_GATE_CHECK(entry != nullptr && count >= 0);
    Triplet result{};
    entry(&result, count, args);
    return result;
}

Triplet CallLibraryCommand(int32_t libraryIndex, CommandEntry entry, int32_t count, const Triplet* args) {
    RT_GATE_CHECK(libraryIndex >= 0 && entry != nullptr && count >= 0);
    (void)libraryIndex; // commands that care read it from their own library record
    Triplet result{};
    // A command on a unit (its first argument a unit reference) runs where the unit lives.
    bool onUnit = count > 0 && args[0].type != kNoType && !IsBaseType(args[0].type) && !IsArrayType(args[0].type);
    if (onUnit && !MainThreadCalls::OnMainThread())
        RunOnMainThread([&] { entry(&result, count, args); });
    else
        entry(&result, count, args);
    return result;
}

} // namespace rt
