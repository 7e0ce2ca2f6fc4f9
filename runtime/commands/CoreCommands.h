#pragma once

// The core library's commands: texts, byte sets, numbers, files, the clipboard and
// time. Each is a command entry, reached through CallCoreCommand with argument
// triplets; an omitted optional argument arrives with type 0. Texts are GBK,
// lengths and positions count bytes, positions are 1-based. Results that are
// texts, byte sets or arrays are new blocks owned by the caller.
//
// None of them raises a runtime error for bad values: out-of-range lengths and
// positions give an empty text or -1, unsupported types an empty or zero result,
// file commands 0 or false. Only the file commands share state (the runtime's
// open-file table); everything else may run on any thread.

#include "runtime/Value.h"

#include <cstdint>

namespace rt {

// Numbers of the 34 commands of the core library.
enum class CoreCommand : int32_t {
    // Texts.
    TextLength,
    TextLeft,
    TextRight,
    TextMiddle,
    CharFromCode,
    FindText,
    FindTextBackward,
    ToUpper,
    ToLower,
    TrimSpaces,
    RemoveAllSpaces,
    ReplaceSubtext,
    SplitText,
    SpaceText,
    ToText,
    ToInteger,
    // Byte sets.
    ByteSetLength,
    ByteSetLeft,
    ZeroByteSet,
    ToByteSet,
    // Numbers.
    BitwiseOr,
    // Files.
    ReadWholeFile,
    FileOpen,
    FileClose,
    FileWriteLines,
    // System.
    TickCount,
    GetRunDirectory,
    SetClipboardText,
    // Units and the message queue (the window layer).
    GetUnitWindowHandle,
    ActivateUnitWindow,
    ProcessEvents,
    // Common dialog and menu (the units).
    ShowCommonDialog,
    PopupMenu,
    // System, added after the window layer's.
    GetClipboardText,
};

constexpr int32_t kCoreCommandCount = static_cast<int32_t>(CoreCommand::GetClipboardText) + 1;
static_assert(kCoreCommandCount == 34);

namespace core {

// --- Text search (double-byte aware) ------------------------------------------------

// (text, sought, start?, ignore case?) -> first position at or after start, or -1.
void FindText(Triplet* result, int32_t count, const Triplet* args);
// (text, sought, start?, ignore case?) -> last position lying wholly before start, or -1.
void FindTextBackward(Triplet* result, int32_t count, const Triplet* args);

// --- Text editing ---------------------------------------------------------------------

void TextLength(Triplet* result, int32_t count, const Triplet* args);
void TextLeft(Triplet* result, int32_t count, const Triplet* args);
void TextRight(Triplet* result, int32_t count, const Triplet* args);
void TextMiddle(Triplet* result, int32_t count, const Triplet* args);
void CharFromCode(Triplet* result, int32_t count, const Triplet* args);
void ToUpper(Triplet* result, int32_t count, const Triplet* args);
void ToLower(Triplet* result, int32_t count, const Triplet* args);
// A space is 0x20 or the full-width space 0xA1 0xA1.
void TrimSpaces(Triplet* result, int32_t count, const Triplet* args);
void RemoveAllSpaces(Triplet* result, int32_t count, const Triplet* args);
// (text, sought, replacement?, start?, count?, case-sensitive?); case-insensitive by default.
void ReplaceSubtext(Triplet* result, int32_t count, const Triplet* args);
// (text, separator? = ",", maximum?) -> text array; a trailing separator adds no element.
void SplitText(Triplet* result, int32_t count, const Triplet* args);
void SpaceText(Triplet* result, int32_t count, const Triplet* args);

// --- Conversion and numbers --------------------------------------------------------

void ToText(Triplet* result, int32_t count, const Triplet* args);
void ToInteger(Triplet* result, int32_t count, const Triplet* args);
void BitwiseOr(Triplet* result, int32_t count, const Triplet* args);

// --- Byte sets ------------------------------------------------------------------------

void ByteSetLength(Triplet* result, int32_t count, const Triplet* args);
void ByteSetLeft(Triplet* result, int32_t count, const Triplet* args);
void ZeroByteSet(Triplet* result, int32_t count, const Triplet* args);
void ToByteSet(Triplet* result, int32_t count, const Triplet* args);

// --- Files ------------------------------------------------------------------------------

// (file name) -> its whole content, read while others are denied writing; empty on failure.
void ReadWholeFile(Triplet* result, int32_t count, const Triplet* args);
// (file name, mode? = 3, sharing? = 1) -> file number, 0 on failure.
void FileOpen(Triplet* result, int32_t count, const Triplet* args);
void FileClose(Triplet* result, int32_t count, const Triplet* args);
// (file number, value...) -> true when every line was written; on failure the file is put back.
void FileWriteLines(Triplet* result, int32_t count, const Triplet* args);

// --- System ----------------------------------------------------------------------------

void TickCount(Triplet* result, int32_t count, const Triplet* args);
void GetRunDirectory(Triplet* result, int32_t count, const Triplet* args);
void SetClipboardText(Triplet* result, int32_t count, const Triplet* args);
// () -> the clipboard's text; empty when it holds none or there is no clipboard.
void GetClipboardText(Triplet* result, int32_t count, const Triplet* args);

// --- Registration ---------------------------------------------------------------------

struct CommandBinding {
    CoreCommand number;
    CommandEntry entry;
};

// The commands implemented here; the window layer and the units add the other five.
inline constexpr CommandBinding kCoreCommandTable[] = {
    {CoreCommand::TextLength, TextLength},
    {CoreCommand::TextLeft, TextLeft},
    {CoreCommand::TextRight, TextRight},
    {CoreCommand::TextMiddle, TextMiddle},
    {CoreCommand::CharFromCode, CharFromCode},
    {CoreCommand::FindText, FindText},
    {CoreCommand::FindTextBackward, FindTextBackward},
    {CoreCommand::ToUpper, ToUpper},
    {CoreCommand::ToLower, ToLower},
    {CoreCommand::TrimSpaces, TrimSpaces},
    {CoreCommand::RemoveAllSpaces, RemoveAllSpaces},
    {CoreCommand::ReplaceSubtext, ReplaceSubtext},
    {CoreCommand::SplitText, SplitText},
    {CoreCommand::SpaceText, SpaceText},
    {CoreCommand::ToText, ToText},
    {CoreCommand::ToInteger, ToInteger},
    {CoreCommand::ByteSetLength, ByteSetLength},
    {CoreCommand::ByteSetLeft, ByteSetLeft},
    {CoreCommand::ZeroByteSet, ZeroByteSet},
    {CoreCommand::ToByteSet, ToByteSet},
    {CoreCommand::BitwiseOr, BitwiseOr},
    {CoreCommand::ReadWholeFile, ReadWholeFile},
    {CoreCommand::FileOpen, FileOpen},
    {CoreCommand::FileClose, FileClose},
    {CoreCommand::FileWriteLines, FileWriteLines},
    {CoreCommand::TickCount, TickCount},
    {CoreCommand::GetRunDirectory, GetRunDirectory},
    {CoreCommand::SetClipboardText, SetClipboardText},
    {CoreCommand::GetClipboardText, GetClipboardText},
};

} // namespace core
} // namespace rt
