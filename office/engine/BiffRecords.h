#pragma once

// Record types and record-writing functions of the 97-2003 binary workbook (BIFF8),
// shared by the workbook and sheet writers.

#include "office/engine/BiffStream.h"
#include "office/engine/CellStore.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace office::engine::biff {

// Record types.
inline constexpr uint16_t kBof = 0x0809;
inline constexpr uint16_t kEof = 0x000A;
inline constexpr uint16_t kInterfaceHdr = 0x00E1;
inline constexpr uint16_t kMms = 0x00C1;
inline constexpr uint16_t kInterfaceEnd = 0x00E2;
inline constexpr uint16_t kCodePage = 0x0042;
inline constexpr uint16_t kDsf = 0x0161;
inline constexpr uint16_t kTabId = 0x013D;
inline constexpr uint16_t kFnGroupCount = 0x009C;
inline constexpr uint16_t kWindowProtect = 0x0019;
inline constexpr uint16_t kProtect = 0x0012;
inline constexpr uint16_t kPassword = 0x0013;
inline constexpr uint16_t kProt4Rev = 0x01AF;
inline constexpr uint16_t kProt4RevPass = 0x01BC;
inline constexpr uint16_t kWindow1 = 0x003D;
inline constexpr uint16_t kBackup = 0x0040;
inline constexpr uint16_t kHideObj = 0x008D;
inline constexpr uint16_t kDateMode = 0x0022;
inline constexpr uint16_t kPrecision = 0x000E;
inline constexpr uint16_t kRefreshAll = 0x01B7;
inline constexpr uint16_t kBookBool = 0x00DA;
inline constexpr uint16_t kUsesElfs = 0x0160;
inline constexpr uint16_t kBoundSheet = 0x0085;
inline constexpr uint16_t kCalcMode = 0x000D;
inline constexpr uint16_t kCalcCount = 0x000C;
inline constexpr uint16_t kRefMode = 0x000F;
inline constexpr uint16_t kIteration = 0x0011;
inline constexpr uint16_t kDelta = 0x0010;
inline constexpr uint16_t kSaveRecalc = 0x005F;
inline constexpr uint16_t kPrintHeaders = 0x002A;
inline constexpr uint16_t kPrintGridlines = 0x002B;
inline constexpr uint16_t kGridSet = 0x0082;
inline constexpr uint16_t kGuts = 0x0080;
inline constexpr uint16_t kDefaultRowHeight = 0x0225;
inline constexpr uint16_t kWsBool = 0x0081;
inline constexpr uint16_t kDefColWidth = 0x0055;
inline constexpr uint16_t kColInfo = 0x007D;
inline constexpr uint16_t kDimensions = 0x0200;
inline constexpr uint16_t kRow = 0x0208;
inline constexpr uint16_t kLabelSst = 0x00FD;
inline constexpr uint16_t kNumber = 0x0203;
inline constexpr uint16_t kBoolErr = 0x0205;
inline constexpr uint16_t kBlank = 0x0201;
inline constexpr uint16_t kWindow2 = 0x023E;
inline constexpr uint16_t kScl = 0x00A0;

inline constexpr uint16_t kBiff8 = 0x0600;
inline constexpr uint16_t kGlobalsSubstream = 0x0005;
inline constexpr uint16_t kSheetSubstream = 0x0010;
inline constexpr uint16_t kUtf16CodePage = 1200;

// A record of 16-bit fields.
inline void Record(BiffStream& out, uint16_t type, std::initializer_list<uint16_t> words) {
    out.begin(type);
    for (uint16_t word : words)
        out.u16(word);
    out.end();
}

// The start of a substream: the workbook globals or a sheet.
inline void Bof(BiffStream& out, uint16_t substream) {
    out.begin(kBof);
    out.u16(kBiff8);
    out.u16(substream);
    out.u16(0x0DBB); // build
    out.u16(0x07CC); // year
    out.u32(0);      // file history
    out.u32(6);      // lowest BIFF version that reads the file: BIFF8
    out.end();
}

inline uint16_t Twips(double points) { return static_cast<uint16_t>(std::lround(points * 20)); }

// Cells that go into the file: those with a value or a look of their own.
inline bool IsWritten(const Cell& cell) { return cell.kind != ValueKind::Empty || cell.style != 0; }

} // namespace office::engine::biff
