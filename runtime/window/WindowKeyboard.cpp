// The window's own keys (step 4 of MessageFilter.h): focus movement, the
// default button, Esc, option button groups, F1 help and Alt+key on "&" captions.

#include "runtime/Gbk.h"
#include "runtime/RuntimeApp.h"
#include "runtime/window/MessageFilter.h"
#include "runtime/window/QtWindowSystem.h"
#include "runtime/window/VirtualKeys.h"
#include "runtime/window/WindowLoader.h"
#include "runtime/window/WindowUnit.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QUrl>

#include <filesystem>

namespace rt {
namespace {

// A short-lived view of one window and the window system, built for each key event. Its index
// arguments are record indexes: 0 is the window itself and units start at 1.
struct Keyboard {
    QtWindowSystem& system;
    LoadedWindow& window;

    const DataTypeDescriptor* DescriptorAt(size_t i) const {
        const UnitRecord* record = window.records()[i].unit();
        return record ? system.Descriptor(record->dataType) : nullptr;
    }
    // A record with no unit or no descriptor reads as flags 0, so it matches no kind.
    uint32_t FlagsAt(size_t i) const {
        const DataTypeDescriptor* d = DescriptorAt(i);
        return d ? d->flags : 0;
    }
    // A unit the focus may move to: visible, enabled, not a function unit, not flagged 0x10000.
    bool Focusable(size_t i) const {
        UnitObject* unit = window.unitAt(i);
        uint32_t flags = FlagsAt(i);
        return unit && unit->widget() && !(flags & (typeflag::kFunctionUnit | typeflag::kNoFocus)) &&
               unit->widget()->isVisible() && unit->widget()->isEnabled();
    }
    // The record index of the unit that has the focus, or 0 when none does.
    size_t FocusedIndex() const {
        // Focus on the window's own unit, or on a widget that belongs to no unit, counts as no
        // focus.
        UnitObject* unit = UnitObject::FromWidget(window.topLevel()->focusWidget());
        if (!unit || unit == window.window())
            return 0;
        int32_t index = window.recordIndex(unit->unitId());
        // recordIndex gives -1 for an unknown id, which also becomes 0.
        return index > 0 ? static_cast<size_t>(index) : 0;
    }
    // The caller must pass a focusable index; the unit and its widget are not checked here.
    void FocusUnit(size_t i) const { window.unitAt(i)->widget()->setFocus(Qt::TabFocusReason); }

    // Tab order is record order, wrapping around.
    bool MoveFocus(bool forward) const {
        // With no units m is 0 and nothing can take the focus.
        const int64_t m = static_cast<int64_t>(window.records().size()) - 1; // units are records 1..m
        if (m <= 0)
            return false;
        const int64_t current = static_cast<int64_t>(FocusedIndex());
        // origin is the 0-based position of the current unit. With no focus it is -1 going forward
        // or m going backward, so step 1 lands on the first or the last unit.
        const int64_t origin = current == 0 ? (forward ? -1 : m) : current - 1;
        for (int64_t step = 1; step <= m; ++step) {
            // Adding m before the second modulo keeps a negative value in range. With m = 4 and
            // focus on record 4 (origin 3) going forward, step 1 gives (4 % 4 + 4) % 4 = 0, which
            // is record 1.
            int64_t position = ((forward ? origin + step : origin - step) % m + m) % m;
            size_t i = static_cast<size_t>(position + 1);
            if (Focusable(i)) {
                FocusUnit(i);
                return true;
            }
        }
        // All m positions have been tried, the focused unit last.
        return false;
    }

    bool IsDefaultPushButton(size_t i) const {
        const DataTypeDescriptor* d = DescriptorAt(i);
        UnitObject* unit = window.unitAt(i);
        if (!d || !unit || !(d->flags & typeflag::kPushButton))
            return false;
        // A push-button type without this operation never counts as the default button.
        auto query = FindOperation<op::IsDefaultButton>(d, op::kIsDefaultButton);
        return query && query(*unit);
    }

    // Presses a unit: a button widget is clicked (its unit raises event 0), others raise event 0.
    void Press(size_t i) const {
        UnitObject* unit = window.unitAt(i);
        if (auto* button = qobject_cast<QAbstractButton*>(unit->widget()))
            button->click();
        else
            system.events().Raise(unit->windowId(), unit->unitId(), 0);
    }

    // The focused default button wins. Otherwise, when the window's enterMovesFocus setting is on,
    // the focus moves on. Only when that setting is off is the first focusable default button in
    // record order pressed.
    bool Enter() const {
        size_t focused = FocusedIndex();
        if (focused && IsDefaultPushButton(focused)) {
            Press(focused);
            return true;
        }
        if (window.window()->data().enterMovesFocus)
            return MoveFocus(true);
        for (size_t i = 1; i < window.records().size(); ++i) {
            if (IsDefaultPushButton(i) && Focusable(i)) {
                Press(i);
                return true;
            }
        }
        return false;
    }

    // Arrows move among the option buttons next to the focused one in record order.
    bool OptionGroup(bool forward) const {
        size_t focused = FocusedIndex();
        if (!focused || !(FlagsAt(focused) & typeflag::kOptionButton))
            return false;
        // The range widens from the focused unit in both directions while the neighbours are
        // option buttons, so a group is a run of consecutive records.
        size_t first = focused, last = focused;
        while (first > 1 && (FlagsAt(first - 1) & typeflag::kOptionButton))
            --first;
        while (last + 1 < window.records().size() && (FlagsAt(last + 1) & typeflag::kOptionButton))
            ++last;
        size_t count = last - first + 1;
        for (size_t step = 1; step < count; ++step) {
            // Example: a group of records 3 to 6 (count 4) with focus on 5, going backward: step 1
            // gives 3 + (2 + 3) % 4 = 4.
            size_t i = first + (focused - first + (forward ? step : count - step)) % count;
            if (Focusable(i)) {
                FocusUnit(i);
                Press(i);
                return true;
            }
        }
        // Once the focus is on an option button, the arrow is consumed even when no other button
        // in the run can take the focus.
        return true;
    }

    bool Help() const {
        const WindowTypeData& data = window.window()->data();
        if (!data.f1Help)
            return false;
        const auto& app = RuntimeApp::Instance();
        std::string file = data.helpFile;
        // With no help file named, the program file's name with its last extension replaced by
        // .hlp is used, so app.exe gives app.hlp.
        if (file.empty()) {
            std::string name = app.programFileName;
            auto dot = name.rfind('.');
            file = (dot == std::string::npos ? name : name.substr(0, dot)) + ".hlp";
        }
        std::filesystem::path path(PathToSystem(file));
        // A relative path resolves against the program directory, not the working directory.
        if (path.is_relative())
            path = std::filesystem::path(PathToSystem(app.programDirectory)) / path;
        std::error_code ec;
        // A missing file, or an error while checking for it, leaves F1 unhandled.
        if (!std::filesystem::exists(path, ec))
            return false;
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
        return true;
    }

    // Alt+key: the first visible, enabled button-kind unit whose caption holds "&" and the key.
    bool Mnemonic(QChar key) const {
        for (size_t i = 1; i < window.records().size(); ++i) {
            uint32_t flags = FlagsAt(i);
            UnitObject* unit = window.unitAt(i);
            if (!(flags & typeflag::kButtonKinds) || (flags & typeflag::kFunctionUnit) || !unit || !unit->widget() ||
                !unit->widget()->isVisible() || !unit->widget()->isEnabled())
                continue;
            QString caption = unit->widget()->property("text").toString();
            qsizetype at = caption.indexOf(QLatin1Char('&'));
            // Each new search starts two past an '&', so in "&&" the second '&' is never taken as
            // a marker.
            for (; at >= 0 && at + 1 < caption.size(); at = caption.indexOf(QLatin1Char('&'), at + 2)) {
                // The comparison ignores case; key is an uppercase letter or a digit taken from
                // the virtual-key code.
                if (caption[at + 1].toUpper() == key.toUpper()) {
                    Press(i);
                    return true;
                }
            }
        }
        return false;
    }
};

} // namespace

// Returns true when the window consumed the key. A focused unit whose type claims the key gets it
// first, and the window then does nothing.
bool MessageFilter::WindowKeys(LoadedWindow& window, QKeyEvent& key) {
    Keyboard keyboard{system_, window};
    int32_t virtualKey = VirtualKeyOf(key);
    size_t focused = keyboard.FocusedIndex();
    if (focused) {
        UnitObject* unit = window.unitAt(focused);
        auto claims = FindOperation<op::ClaimsKey>(keyboard.DescriptorAt(focused), op::kClaimsKey);
        if (unit && claims && claims(*unit, virtualKey))
            return false;
    }
    // Only Ctrl, Shift and Alt count; the keypad modifier and others are ignored in the
    // comparisons below.
    Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Ctrl+Tab and Alt+Tab are left to the unit, while Shift+Tab and Backtab move the focus
        // backward.
        if (mods & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        // Tab is consumed even when no unit can take the focus.
        keyboard.MoveFocus(key.key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return mods == Qt::NoModifier && keyboard.Enter();
    case Qt::Key_Escape:
        // Esc closes only when the window's escCloses setting is on and its top-level is the
        // active window.
        if (mods != Qt::NoModifier || !window.window()->data().escCloses || !window.topLevel()->isActiveWindow())
            return false;
        RequestWindowClose(window.windowId());
        return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        return mods == Qt::NoModifier && keyboard.OptionGroup(key.key() == Qt::Key_Right || key.key() == Qt::Key_Down);
    case Qt::Key_F1:
        return mods == Qt::NoModifier && keyboard.Help();
    default:
        break;
    }
    // Letter codes are 0x41 + offset and digit codes 0x30 + offset, the character values
    // themselves, so QChar(virtualKey) is the key's character.
    bool letterOrDigit = (virtualKey >= 0x30 && virtualKey <= 0x39) || (virtualKey >= 0x41 && virtualKey <= 0x5A);
    if (mods == Qt::AltModifier && letterOrDigit)
        return keyboard.Mnemonic(QChar(virtualKey));
    return false;
}

} // namespace rt
