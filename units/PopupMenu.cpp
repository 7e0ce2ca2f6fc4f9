#include "PopupMenu.h"

#include "runtime/Gates.h"
#include "runtime/Gbk.h"
#include "runtime/window/UnitType.h"

#include <algorithm>

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace units {
namespace {

QString CaptionOf(const rt::MenuItemRecord& item) {
    QString caption = QString::fromStdString(rt::GbkToUtf8(item.caption));
    if (const rt::ShortcutKey* key = item.shortcutKey())
        caption += u'\t' + QString::fromStdString(rt::GbkToUtf8(key->name));
    return caption;
}

// Adds items [begin, end) to `menu`; every item there lies under the item that owns `menu`.
void AddItems(QMenu* menu, std::span<const MenuItemRef> items, size_t begin, size_t end) {
    for (size_t i = begin; i < end;) {
        const rt::MenuItemRecord& item = *items[i].item;
        size_t childrenEnd = i + 1;
        while (childrenEnd < end && items[childrenEnd].item->level > item.level)
            ++childrenEnd;
        if (!item.hidden()) {
            if (item.separator()) {
                menu->addSeparator();
            } else if (childrenEnd > i + 1) {
                QMenu* sub = menu->addMenu(CaptionOf(item));
                sub->setEnabled(!item.disabled());
                AddItems(sub, items, i + 1, childrenEnd);
            } else {
                QAction* action = menu->addAction(CaptionOf(item));
                action->setData(kFirstMenuCommandId + static_cast<int32_t>(i));
                action->setEnabled(!item.disabled());
                action->setCheckable(item.checked());
                action->setChecked(item.checked());
            }
        }
        i = childrenEnd;
    }
}

void RaiseMenuItemSelected(uint32_t windowId, uint32_t itemId) {
    rt::CompactEventRecord record;
    record.windowId = windowId;
    record.unitId = itemId;
    record.eventIndex = kMenuItemSelectedEvent;
    rt::RuntimeNotify(rt::notify::kRaiseEventCompact, reinterpret_cast<intptr_t>(&record), 0);
}

} // namespace

std::vector<MenuItemRef> MenuItemsOf(std::span<const rt::TemplateRecord> records) {
    std::vector<MenuItemRef> items;
    for (const rt::TemplateRecord& record : records)
        if (const rt::MenuItemRecord* item = record.menuItem())
            items.push_back({record.id, item});
    return items;
}

std::unique_ptr<QMenu> BuildPopupMenu(std::span<const MenuItemRef> items, uint32_t itemId, QWidget* owner) {
    auto found = std::find_if(items.begin(), items.end(), [&](const MenuItemRef& r) { return r.unitId == itemId; });
    if (found == items.end())
        return nullptr;
    size_t begin = static_cast<size_t>(found - items.begin()) + 1;
    size_t end = begin;
    while (end < items.size() && items[end].item->level > found->item->level)
        ++end;
    if (begin == end)
        return nullptr;
    auto menu = std::make_unique<QMenu>(owner);
    AddItems(menu.get(), items, begin, end);
    return menu;
}

std::optional<MenuItemRef> MenuItemForCommand(std::span<const MenuItemRef> items, int32_t commandId) {
    int64_t index = static_cast<int64_t>(commandId) - kFirstMenuCommandId;
    if (index < 0 || index >= static_cast<int64_t>(items.size()))
        return std::nullopt;
    return items[static_cast<size_t>(index)];
}

QPoint PopupPosition(QPoint cursor, std::optional<int32_t> x, std::optional<int32_t> y) {
    return {x ? *x : cursor.x() + 3, y ? *y : cursor.y() + 3};
}

void ShowPopupMenu(uint32_t windowId, QWidget* window, std::span<const rt::TemplateRecord> records,
                   uint32_t itemId, QPoint position) {
    if (!window)
        return;
    std::vector<MenuItemRef> items = MenuItemsOf(records);
    std::unique_ptr<QMenu> menu = BuildPopupMenu(items, itemId, window);
    if (!menu)
        return;
    QAction* chosen = menu->exec(position);
    if (!chosen)
        return;
    std::optional<MenuItemRef> item = MenuItemForCommand(items, chosen->data().toInt());
    if (!item)
        return;
    // The choice arrives as a command after the popup is gone, as a posted command would,
    // so the handler that opened the popup has returned before the item's handler runs.
    QPointer<QWidget> alive(window);
    uint32_t chosenId = item->unitId;
    QTimer::singleShot(0, window, [alive, windowId, chosenId] {
        if (alive)
            RaiseMenuItemSelected(windowId, chosenId);
    });
}

} // namespace units
