/*
 * Turns a window's menu item records into Qt menus, accelerators and command ids. MenuItems
 * flattens the records into a list of items with a command id and a clamped level. AddItems walks
 * that list by level and recurses into submenus. Command ids count every menu item in record
 * order, hidden ones included, so MenuCommandRecord maps an id back by counting the same way.
 * SendMenuCommand turns a chosen command into the item's event 0 through the window's event
 * dispatcher.
 */
#include "MenuBuilder.h"

#include "runtime/DataTypeDescriptor.h"
#include "runtime/Gbk.h"
#include "runtime/window/MenuItemProperties.h"
#include "runtime/window/QtWindowSystem.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace rt {
namespace {

struct Item {
    const MenuItemRecord* record;
    int32_t recordIndex;
    int32_t commandId;
    int32_t level; // the record's level, kept within a sane range
};

// Levels are clamped to 0 through this value, so a negative level counts as top level.
constexpr int32_t kDeepestLevel = 1 << 16;

std::vector<Item> MenuItems(const std::vector<TemplateRecord>& records) {
    std::vector<Item> items;
    for (size_t i = 0; i < records.size(); ++i)
        if (const MenuItemRecord* m = records[i].menuItem())
            items.push_back({m, static_cast<int32_t>(i), kFirstMenuCommand + static_cast<int32_t>(items.size()),
                             std::clamp(m->level, 0, kDeepestLevel)});
    return items;
}

QString Caption(const MenuItemRecord& item) {
    std::string text = GbkToUtf8(item.caption);
    if (const ShortcutKey* key = item.shortcutKey()) {
        // The key's name follows a tab after the caption.
        text += '\t';
        text += GbkToUtf8(key->name);
    }
    return QString::fromStdString(text);
}

// The index after item k and everything nested under it.
size_t SkipNested(const std::vector<Item>& items, size_t k) {
    int32_t level = items[k].level;
    ++k;
    // With levels 0, 1, 2, 1, 0 and k = 0, the walk returns 4.
    while (k < items.size() && items[k].level > level)
        ++k;
    return k;
}

// Adds the items from k on whose level is at least `level` to a menu or the bar;
// answers the index of the first item not taken.
template <class Target>
size_t AddItems(Target* target, const std::vector<Item>& items, size_t k, int32_t level, uint32_t windowId) {
    // Stops at the first item shallower than `level` and hands that index back to the caller's
    // loop.
    while (k < items.size() && items[k].level >= level) {
        const Item& item = items[k];
        const MenuItemRecord& m = *item.record;
        // Whether the item opens a submenu depends only on the next item being deeper, even when
        // that item is hidden.
        bool nested = k + 1 < items.size() && items[k + 1].level > item.level;
        if (m.hidden()) {
            k = SkipNested(items, k);
            continue;
        }
        if (m.separator()) {
            // The items nested under a separator are skipped with it.
            target->addSeparator();
            k = SkipNested(items, k);
            continue;
        }
        if (nested) {
            auto* sub = new QMenu(Caption(m), target);
            sub->setEnabled(!m.disabled());
            target->addMenu(sub);
            // The sub-items are taken at level + 1 or deeper. With item level 0 and the next item
            // at level 2, that item becomes a direct entry of the submenu.
            k = AddItems(sub, items, k + 1, item.level + 1, windowId);
            continue;
        }
        QAction* action = target->addAction(Caption(m));
        action->setEnabled(!m.disabled());
        action->setCheckable(m.checked());
        action->setChecked(m.checked());
        int32_t commandId = item.commandId;
        // The action is the connection's context, so the slot goes away with the action; the
        // window id and command id are captured by value.
        QObject::connect(action, &QAction::triggered, action,
                         [windowId, commandId] { SendMenuCommand(windowId, commandId); });
        ++k;
    }
    return k;
}

} // namespace

const DataTypeDescriptor kMenuDescriptor = {
    .name = "\xB2\xCB\xB5\xA5", // 菜单
    .englishName = "menu",
    .flags = typeflag::kBuiltIn | typeflag::kMenu,
    .propertyCount = kMenuItemPropertyCount,
    .properties = kMenuItemPropertyDescriptors.data(),
};

MenuBarBuild BuildMenuBar(const std::vector<TemplateRecord>& records, uint32_t windowId) {
    MenuBarBuild build;
    std::vector<Item> items = MenuItems(records);
    // Hidden items still get accelerators.
    for (const Item& item : items)
        if (const ShortcutKey* key = item.record->shortcutKey())
            build.accelerators.push_back({key->keyCode, key->acceleratorFlags(), item.commandId});

    bool anyVisible = false;
    // A bar is built only when some level-0 item is visible; otherwise bar stays null but the
    // accelerators are still returned.
    for (const Item& item : items)
        anyVisible |= item.level == 0 && !item.record->hidden();
    if (!anyVisible)
        return build;
    build.bar = new QMenuBar;
    // Clamped levels are never below 0, so the first call takes every item.
    for (size_t k = 0; k < items.size();)
        k = AddItems(build.bar, items, k, 0, windowId);
    return build;
}

QMenu* BuildPopupMenu(const std::vector<TemplateRecord>& records, int32_t itemRecord, uint32_t windowId,
                      QWidget* parent) {
    std::vector<Item> items = MenuItems(records);
    // The item is matched by record index, so a record that is not a menu item never matches and
    // gives null.
    for (size_t k = 0; k < items.size(); ++k) {
        if (items[k].recordIndex != itemRecord)
            continue;
        int32_t level = items[k].level;
        // An item whose next item is not deeper has no sub-items, so no popup is built.
        if (k + 1 >= items.size() || items[k + 1].level <= level)
            return nullptr;
        auto* menu = new QMenu(parent);
        AddItems(menu, items, k + 1, level + 1, windowId);
        return menu;
    }
    return nullptr;
}

int32_t MenuCommandRecord(const std::vector<TemplateRecord>& records, int32_t commandId) {
    // Ids below 20000 name no item.
    if (commandId < kFirstMenuCommand)
        return -1;
    int32_t wanted = commandId - kFirstMenuCommand;
    int32_t k = 0;
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].isMenuItem() && k++ == wanted)
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace rt

namespace rt {

void SendMenuCommand(uint32_t windowId, int32_t commandId) {
    auto& system = QtWindowSystem::Get();
    LoadedWindow* live = system.windows().loaded(windowId);
    // Commands for a window that is not loaded or is being destroyed are dropped.
    if (!live || live->destroying)
        return;
    int32_t record = MenuCommandRecord(live->records(), commandId);
    if (record >= 0)
        system.events().Raise(windowId, live->records()[static_cast<size_t>(record)].id, 0);
}

} // namespace rt
