#pragma once

// Ids of the tool's window and its units, as the window template stores them.

#include "runtime/Value.h"
#include "units/DragDropLibrary.h"
#include "units/ListViewLibrary.h"

#include <cstdint>

namespace app::ids {

constexpr uint32_t kWindow = 0x52010001;
constexpr uint32_t kWindowRecord = rt::kWindowRecordId;

constexpr uint32_t kCommonDialog = 0x16011FF1;
constexpr uint32_t kExcelApp = 0x16011FF0;
constexpr uint32_t kExcelWorkbooks = 0x16011FEF;
constexpr uint32_t kExportTextButton = 0x16011FC9;
constexpr uint32_t kMenuParcel = 0x26011F6B;
constexpr uint32_t kMenuCopyNumber = 0x26011F6C;
constexpr uint32_t kMenuCopyTrace = 0x26011F89;
constexpr uint32_t kMenuCopyCompany = 0x26011F8A;
constexpr uint32_t kMenuCopyNumberTrace = 0x26011F77;
constexpr uint32_t kMenuCopyAll = 0x26011F84;
constexpr uint32_t kMenuShowTrace = 0x26011F90;
constexpr uint32_t kMenuNumbersInSeparator = 0x26012001;
constexpr uint32_t kMenuPasteNumbers = 0x26012002;
constexpr uint32_t kMenuOpenNumberFiles = 0x26012003;
constexpr uint32_t kMenuRestoreLast = 0x26012004;
constexpr uint32_t kMenuTriageSeparator = 0x26013D01;
constexpr uint32_t kMenuRequeryFailed = 0x26013D02;
constexpr uint32_t kMenuResume = 0x26013D06;
// 筛选 and its choices (kMenuFilterFirst + the choice's index in FilterChoices()).
constexpr uint32_t kMenuFilter = 0x26013D04;
constexpr uint32_t kMenuFilterFirst = 0x26013D10;
constexpr uint32_t kMenuSettingsSeparator = 0x26014001;
constexpr uint32_t kMenuSettings = 0x26014002;
constexpr uint32_t kHyperLink = 0x16011F67;
constexpr uint32_t kDragDropObject = 0x16010009;
constexpr uint32_t kExportExcelButton = 0x16010008;
constexpr uint32_t kStopButton = 0x16010007;
constexpr uint32_t kStartButton = 0x16010006;
constexpr uint32_t kList = 0x16010003;

// Common unit properties used by the tool.
constexpr int32_t kPropertyWidth = 2;
constexpr int32_t kPropertyHeight = 3;
constexpr int32_t kPropertyDisabled = 6;
constexpr int32_t kPropertyTitle = 8;
// Menu item properties.
constexpr int32_t kMenuPropertyCaption = 0;
constexpr int32_t kMenuPropertyChecked = 1;
constexpr int32_t kMenuPropertyDisabled = 2;
// The list view's CurrentSelection.
constexpr int32_t kPropertyCurrentSelection = 35;

// The list's columns, in the order the template makes them.
struct Column {
    static constexpr int32_t Sequence = 0;
    static constexpr int32_t Number = 1;
    static constexpr int32_t Trace = 2;
    static constexpr int32_t Company = 3;
};

inline rt::Triplet ListRef() { return units::call::ListViewRef(kWindow, kList); }
inline rt::Triplet DragDropObjectRef() { return units::call::DragDropObjectRef(kWindow, kDragDropObject); }

} // namespace app::ids
