/*
 * Writes GBK text to the tool window's title property; the local copy supplies the terminating
 * null a string_view lacks.
 */
#include "WindowCaption.h"

#include "MainWindowIds.h"

#include "runtime/window/WindowGates.h"

#include <string>

namespace app {

void SetCaption(std::string_view textGbk) {
    const std::string text(textGbk);
    rt::SetUnitProperty(ids::kWindow, ids::kWindowRecord, ids::kPropertyTitle, -1,
                        reinterpret_cast<uintptr_t>(text.c_str()));
}

} // namespace app
