#pragma once

// Window templates for the reader and writer tests and for the reader's fuzz
// seeds, built as data.

#include "runtime/template/WindowTemplate.h"

namespace template_fixtures {

// The ids the sample windows use: any window id, and unit types of libraries
// the runtime does not know (a button, a list, a dialog).
constexpr uint32_t kSampleWindowId = 0x52010001;
constexpr uint32_t kSampleButtonType = rt::LibraryTypeId(1, 11);
constexpr uint32_t kSampleListType = rt::LibraryTypeId(2, 4);
constexpr uint32_t kSampleDialogType = rt::LibraryTypeId(1, 31);

// A window type data image with every field away from its default.
rt::WindowTypeData FullTypeData(int32_t version);

// Two windows. The first holds, in record order: the window's own record, a
// button with a click binding, a container listing a hidden child, a unit inside
// it that shares the button's bindings, a list with common-event bindings and
// type data, a function unit with empty type data, and menu items: a hidden
// top-level menu with two items, and a visible one with a shortcut key, a
// separator and a disabled, checked item. The second window is bare: its own
// record only, with version 0 type data.
rt::WindowTemplate SampleTemplate();

// One window with empty texts and three records: its own record, a menu item
// and a unit with two bytes of type data. Fields that a test wants to find in
// the written bytes hold the marker words below.
rt::WindowTemplate MarkedTemplate();
constexpr uint32_t kMarkBeforeChildCount = 0xC0DE0001;    // the unit's parent id
constexpr uint32_t kMarkBeforePointerLength = 0xC0DE0002; // the unit's one child id
constexpr uint32_t kMarkBeforeEventCount = 0xC0DE0003;    // the unit's third reserved word
constexpr uint32_t kMarkedMenuItemId = 0x26010002;
constexpr uint32_t kMarkedUnitId = 0x16010003;

} // namespace template_fixtures
