#pragma once

// Data type descriptors: one per data type of a support library, in the library
// record's descriptor array (slot n - 1 describes type number n; unused slots are
// all zero). The fields keep the classic 56-byte order; addresses are native
// pointers. A descriptor and its property table are static constant data.
//
// The interface entry of a unit type answers the address of a numbered operation
// (or null); the operations and their signatures are in runtime/window/UnitType.h.

#include <array>
#include <cstddef>
#include <cstdint>

namespace rt {

// --- Descriptor flags -------------------------------------------------------------

namespace typeflag {
constexpr uint32_t kMenu = 0x04;             // the menu type
constexpr uint32_t kWindowOwn = 0x10;        // set on the window type
constexpr uint32_t kOffersMessages = 0x20;   // the filter offers messages through operation 11
constexpr uint32_t kWindowUnit = 0x40;       // visible controls and function units alike
constexpr uint32_t kWindowType = 0x80;       // set on the window type
constexpr uint32_t kOptionButton = 0x400;    // arrow keys move within the group; Alt+key selects
constexpr uint32_t kPushButton = 0x800;      // Enter may press it (with operation 10)
constexpr uint32_t kCheckBox = 0x1000;       // Alt+key toggles
constexpr uint32_t kButtonKinds = 0x7C00;    // any of the button kinds (Alt+key on "&" captions)
constexpr uint32_t kFunctionUnit = 0x8000;   // no visible window at run time
constexpr uint32_t kNoFocus = 0x10000;       // never takes the keyboard focus
constexpr uint32_t kDragsWindow = 0x4000000; // a left press on it drags the window (when enabled)
constexpr uint32_t kBuiltIn = 0x80000000;    // every core-library and spreadsheet type
} // namespace typeflag

// --- Property descriptors -----------------------------------------------------------

// Value kinds: the low 16 bits of a property descriptor's type word.
namespace kind {
constexpr uint16_t kInteger = 1001;
constexpr uint16_t kNumber = 1002; // two words (a double)
constexpr uint16_t kBool = 1003;
constexpr uint16_t kDateTime = 1004; // two words (a double)
constexpr uint16_t kText = 1005;
constexpr uint16_t kChoice = 1006;    // an integer
constexpr uint16_t kPicture = 1009;   // byte block
constexpr uint16_t kBlock1010 = 1010; // byte block
constexpr uint16_t kMousePointer = 1011;
constexpr uint16_t kBlock1012 = 1012; // byte block
constexpr uint16_t kFont = 1013;      // the 60-byte logical-font record
constexpr uint16_t kColour = 1014;    // 0xFF000000 is the button-face colour
constexpr uint16_t kWord1015 = 1015;
constexpr uint16_t kWord1017 = 1017;
constexpr uint16_t kBlock1023 = 1023; // byte block
constexpr uint16_t kBlock1024 = 1024; // byte block

constexpr bool IsTwoWord(uint16_t k) { return k == kNumber || k == kDateTime; }
constexpr bool IsText(uint16_t k) { return k == kText; }
constexpr bool IsByteBlock(uint16_t k) {
    return (k >= kPicture && k <= kBlock1012) || k == kBlock1023 || k == kBlock1024;
}
} // namespace kind

// Flags in the high bits of the type word of the eight common properties.
constexpr uint32_t kCommonPropertyFlags = 0xE0000000;

struct PropertyDescriptor {
    const char* name = nullptr; // property names are not kept in a built program
    const char* englishName = nullptr;
    const char* description = nullptr;
    uint32_t typeWord = 0; // value kind | flags
    uint32_t reserved = 0;

    constexpr uint16_t valueKind() const { return static_cast<uint16_t>(typeWord & 0xFFFF); }
    constexpr uint32_t flags() const { return typeWord & 0xFFFF0000u; }
};

// A property descriptor of a kind (names are not kept in a built program).
constexpr PropertyDescriptor MakeProperty(uint16_t valueKind, uint32_t flags = 0) {
    return PropertyDescriptor{nullptr, nullptr, nullptr, valueKind | flags, 0};
}

// The eight properties every window unit starts with: left, top, width, height, tag,
// visible, disabled, mouse pointer. A type's own properties follow from index 8:
//   constexpr auto kProperties = WithCommonProperties<2>({MakeProperty(kind::kText), ...});
constexpr int32_t kCommonPropertyCount = 8;
template <size_t N>
constexpr std::array<PropertyDescriptor, kCommonPropertyCount + N>
WithCommonProperties(const std::array<PropertyDescriptor, N>& own) {
    constexpr uint32_t f = kCommonPropertyFlags;
    std::array<PropertyDescriptor, kCommonPropertyCount + N> all{
        MakeProperty(kind::kInteger, f), MakeProperty(kind::kInteger, f),     MakeProperty(kind::kInteger, f),
        MakeProperty(kind::kInteger, f), MakeProperty(kind::kText, f),        MakeProperty(kind::kBool, f),
        MakeProperty(kind::kBool, f),    MakeProperty(kind::kMousePointer, f)};
    for (size_t i = 0; i < N; ++i)
        all[kCommonPropertyCount + i] = own[i];
    return all;
}

// --- Data type descriptor ---------------------------------------------------------------

// A generic operation address; the runtime casts it to the operation's own signature.
using UnitOperation = void (*)();
// The unit type's interface entry: the address of operation n, or null when not offered.
using UnitInterfaceEntry = UnitOperation (*)(int32_t operation);

struct DataTypeDescriptor {
    const char* name = nullptr;        // GBK, e.g. 窗口
    const char* englishName = nullptr; // e.g. "window"
    int32_t reserved1[3] = {};
    uint32_t flags = 0; // typeflag::
    int32_t reserved2[3] = {};
    int32_t propertyCount = 0;
    const PropertyDescriptor* properties = nullptr;
    UnitInterfaceEntry interfaceEntry = nullptr;
    int32_t reserved3[2] = {};

    constexpr bool empty() const { return interfaceEntry == nullptr && flags == 0 && name == nullptr; }
    constexpr bool isFunctionUnit() const { return (flags & typeflag::kFunctionUnit) != 0; }
    // The descriptor of property `index`, or null when the type has no such property.
    constexpr const PropertyDescriptor* property(int32_t index) const {
        return index >= 0 && index < propertyCount && properties ? &properties[index] : nullptr;
    }
};

} // namespace rt
