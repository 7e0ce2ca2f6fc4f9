/*
 * Reads the window, the menu item and an optional x and y, then on the main thread finds the
 * item's record in the loaded window, builds a popup from it and runs it at PopupPosition.
 */
#include "PopupMenu.h"

#include "runtime/MainThreadCalls.h"
#include "runtime/window/MenuBuilder.h"
#include "runtime/window/QtWindowSystem.h"

#include <QCursor>
#include <QMenu>

#include <memory>

namespace units {
namespace {

// An argument that was not given becomes nullopt, so PopupPosition falls back to the cursor for
// that coordinate.
std::optional<int32_t> Coordinate(const rt::Triplet& argument) {
    return argument.given() ? std::optional<int32_t>(argument.asInt()) : std::nullopt;
}

} // namespace

QPoint PopupPosition(QPoint cursor, std::optional<int32_t> x, std::optional<int32_t> y) {
    constexpr int kOffset = 3;
    // Example: cursor (100, 200) with x 50 and no y gives (50, 203).
    return {x ? *x : cursor.x() + kOffset, y ? *y : cursor.y() + kOffset};
}

void PopupMenu(rt::Triplet*, int32_t count, const rt::Triplet* args) {
    uint32_t windowId = rt::Arg(count, args, 0).low();
    uint32_t itemId = rt::Arg(count, args, 1).high();
    std::optional<int32_t> x = Coordinate(rt::Arg(count, args, 2));
    std::optional<int32_t> y = Coordinate(rt::Arg(count, args, 3));
    // Menus run where the windows live.
    rt::RunOnMainThread([&] {
        rt::LoadedWindow* window = rt::QtWindowSystem::Get().windows().loaded(windowId);
        if (!window || window->destroying || !rt::IsMenuItemId(itemId))
            return;
        int32_t record = window->recordIndex(itemId);
        if (record < 0)
            return;
        // The unique_ptr deletes the menu once exec returns, which happens only when the popup has
        // closed; a null menu means there is nothing to show.
        std::unique_ptr<QMenu> menu(rt::BuildPopupMenu(window->records(), record, windowId, window->topLevel()));
        if (menu)
            menu->exec(PopupPosition(QCursor::pos(), x, y));
    });
}

} // namespace units
