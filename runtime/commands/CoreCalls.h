#pragma once

// Typed calls of the core commands for the tool's code. Each wrapper builds the
// argument triplets, goes through the CallCoreCommand gate and hands back the
// result in an owner (rt::Text, rt::ByteSet, rt::TextArray), so the tool reads
// like ordinary C++ while it still reaches the runtime only through the gates.
// An omitted optional argument (std::nullopt, or a default TextArg) travels as
// the omitted triplet, which the commands tell apart from an empty or zero one.

#include "CoreCommands.h"
#include "runtime/Gates.h"

#include <array>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rt::call {

// A text argument. Triplets point at NUL-terminated blocks: const char*, std::string and
// rt::Text are passed as they are; a std::string_view is copied, since nothing past its
// end may be read. Default-constructed, it is an omitted argument.
class TextArg {
public:
    TextArg() = default;
    TextArg(const char* text) : triplet_(Triplet::Text(text ? text : "")) {}
    TextArg(const std::string& text) : triplet_(Triplet::Text(text.c_str())) {}
    TextArg(const Text& text) : triplet_(Triplet::Text(text.c_str())) {}
    TextArg(std::string_view text) : copy_(text), triplet_(Triplet::Text(copy_.c_str())) {}
    TextArg(const TextArg&) = delete;
    TextArg& operator=(const TextArg&) = delete;

    Triplet triplet() const { return triplet_; }

private:
    std::string copy_;
    Triplet triplet_{};
};

namespace detail {

inline Triplet OptionalInt(std::optional<int32_t> v) { return v ? Triplet::Int(*v) : Triplet{}; }
inline Triplet OptionalBool(std::optional<bool> v) { return v ? Triplet::Bool(*v) : Triplet{}; }

template <size_t N> Triplet Call(CommandEntry entry, const std::array<Triplet, N>& args) {
    return CallCoreCommand(entry, static_cast<int32_t>(N), args.data());
}
template <size_t N> Text CallText(CommandEntry entry, const std::array<Triplet, N>& args) {
    return Text::Adopt(static_cast<char*>(Call(entry, args).pointer()));
}
template <size_t N> ByteSet CallByteSet(CommandEntry entry, const std::array<Triplet, N>& args) {
    return ByteSet::Adopt(Call(entry, args).pointer());
}

} // namespace detail

// --- Texts --------------------------------------------------------------------------

inline int32_t TextLength(const TextArg& text) { return detail::Call<1>(core::TextLength, {text.triplet()}).asInt(); }
inline Text TextLeft(const TextArg& text, int32_t n) {
    return detail::CallText<2>(core::TextLeft, {text.triplet(), Triplet::Int(n)});
}
inline Text TextRight(const TextArg& text, int32_t n) {
    return detail::CallText<2>(core::TextRight, {text.triplet(), Triplet::Int(n)});
}
inline Text TextMiddle(const TextArg& text, int32_t start, int32_t n) {
    return detail::CallText<3>(core::TextMiddle, {text.triplet(), Triplet::Int(start), Triplet::Int(n)});
}
inline Text CharFromCode(int32_t code) { return detail::CallText<1>(core::CharFromCode, {Triplet::Int(code)}); }

// 1-based position or -1; case-sensitive unless told otherwise.
inline int32_t FindText(const TextArg& text, const TextArg& sought, std::optional<int32_t> start = {},
                        std::optional<bool> ignoreCase = {}) {
    return detail::Call<4>(core::FindText, {text.triplet(), sought.triplet(), detail::OptionalInt(start),
                                            detail::OptionalBool(ignoreCase)})
        .asInt();
}
inline int32_t FindTextBackward(const TextArg& text, const TextArg& sought, std::optional<int32_t> start = {},
                                std::optional<bool> ignoreCase = {}) {
    return detail::Call<4>(core::FindTextBackward, {text.triplet(), sought.triplet(), detail::OptionalInt(start),
                                                    detail::OptionalBool(ignoreCase)})
        .asInt();
}

inline Text ToUpper(const TextArg& text) { return detail::CallText<1>(core::ToUpper, {text.triplet()}); }
inline Text ToLower(const TextArg& text) { return detail::CallText<1>(core::ToLower, {text.triplet()}); }
inline Text TrimSpaces(const TextArg& text) { return detail::CallText<1>(core::TrimSpaces, {text.triplet()}); }
inline Text RemoveAllSpaces(const TextArg& text) {
    return detail::CallText<1>(core::RemoveAllSpaces, {text.triplet()});
}

// Case-insensitive unless told otherwise; every occurrence unless a positive count is given.
inline Text ReplaceSubtext(const TextArg& text, const TextArg& sought, const TextArg& replacement = {},
                           std::optional<int32_t> start = {}, std::optional<int32_t> count = {},
                           std::optional<bool> caseSensitive = {}) {
    return detail::CallText<6>(core::ReplaceSubtext,
                               {text.triplet(), sought.triplet(), replacement.triplet(), detail::OptionalInt(start),
                                detail::OptionalInt(count), detail::OptionalBool(caseSensitive)});
}

// The separator defaults to ",".
inline TextArray SplitText(const TextArg& text, const TextArg& separator = {}, std::optional<int32_t> maximum = {}) {
    Triplet r = detail::Call<3>(core::SplitText, {text.triplet(), separator.triplet(), detail::OptionalInt(maximum)});
    return TextArray::Adopt(r.pointer());
}

inline Text SpaceText(int32_t n) { return detail::CallText<1>(core::SpaceText, {Triplet::Int(n)}); }

// --- Conversion and numbers ----------------------------------------------------------

inline Text ToText(const Triplet& value) { return detail::CallText<1>(core::ToText, {value}); }
inline int32_t ToInteger(const Triplet& value) { return detail::Call<1>(core::ToInteger, {value}).asInt(); }
inline int32_t ToInteger(const TextArg& text) { return ToInteger(text.triplet()); }

inline int32_t BitwiseOr(std::initializer_list<int32_t> values) {
    std::vector<Triplet> args;
    for (int32_t v : values)
        args.push_back(Triplet::Int(v));
    return CallCoreCommand(core::BitwiseOr, static_cast<int32_t>(args.size()), args.data()).asInt();
}

// --- Byte sets --------------------------------------------------------------------------

inline int32_t ByteSetLength(const void* byteSet) {
    return detail::Call<1>(core::ByteSetLength, {Triplet::ByteSet(byteSet)}).asInt();
}
inline int32_t ByteSetLength(const ByteSet& byteSet) { return ByteSetLength(byteSet.get()); }
inline ByteSet ByteSetLeft(const void* byteSet, int32_t n) {
    return detail::CallByteSet<2>(core::ByteSetLeft, {Triplet::ByteSet(byteSet), Triplet::Int(n)});
}
inline ByteSet ByteSetLeft(const ByteSet& byteSet, int32_t n) { return ByteSetLeft(byteSet.get(), n); }
inline ByteSet ZeroByteSet(int32_t n) { return detail::CallByteSet<1>(core::ZeroByteSet, {Triplet::Int(n)}); }
inline ByteSet ToByteSet(const Triplet& value) { return detail::CallByteSet<1>(core::ToByteSet, {value}); }
inline ByteSet ToByteSet(const TextArg& text) { return ToByteSet(text.triplet()); }

// --- Files ---------------------------------------------------------------------------------

// Empty when the file cannot be opened or read.
inline ByteSet ReadWholeFile(const TextArg& fileName) {
    return detail::CallByteSet<1>(core::ReadWholeFile, {fileName.triplet()});
}
// Mode 1-6 (default 3), sharing 1-4 (default 1); 0 on failure.
inline int32_t FileOpen(const TextArg& fileName, std::optional<int32_t> mode = {},
                        std::optional<int32_t> sharing = {}) {
    return detail::Call<3>(core::FileOpen,
                           {fileName.triplet(), detail::OptionalInt(mode), detail::OptionalInt(sharing)})
        .asInt();
}
inline void FileClose(int32_t file) { detail::Call<1>(core::FileClose, {Triplet::Int(file)}); }
// Each value's text and "\r\n"; values without a text form are skipped.
inline bool FileWriteLines(int32_t file, std::span<const Triplet> values) {
    std::vector<Triplet> args;
    args.reserve(values.size() + 1);
    args.push_back(Triplet::Int(file));
    args.insert(args.end(), values.begin(), values.end());
    return CallCoreCommand(core::FileWriteLines, static_cast<int32_t>(args.size()), args.data()).asBool();
}
inline bool FileWriteLines(int32_t file, std::initializer_list<Triplet> values) {
    return FileWriteLines(file, std::span<const Triplet>(values.begin(), values.size()));
}

// --- System -----------------------------------------------------------------------------------

inline int32_t TickCount() { return detail::Call<0>(core::TickCount, {}).asInt(); }
inline Text GetRunDirectory() { return detail::CallText<0>(core::GetRunDirectory, {}); }
inline bool SetClipboardText(const TextArg& text) {
    return detail::Call<1>(core::SetClipboardText, {text.triplet()}).asBool();
}
inline Text GetClipboardText() { return detail::CallText<0>(core::GetClipboardText, {}); }

} // namespace rt::call
