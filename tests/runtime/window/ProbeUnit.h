#pragma once

// A unit type of the tests' own support library (library 2), to exercise the unit
// contract: a push button with a caption, an integer, a bool that answers the
// integer's value, a double, a font, a byte block and a property whose change asks
// for re-creation. Its type data is an options word followed by the caption (GBK).
//
// Types of library 2: 1 the probe button (flags 0x40 | 0x800), 2 a function unit
// (0x40 | 0x8000, no widget), 3 a probe whose creation fails, 4 a probe that is
// offered messages (0x40 | 0x20), 5 a probe that never takes the focus (0x40 | 0x10000),
// 6 a plain object type that is no window unit, 7 an option button probe (0x40 | 0x400).

#include "runtime/DataTypeDescriptor.h"
#include "runtime/LibraryRecord.h"
#include "runtime/window/LogicalFont.h"
#include "runtime/window/UnitType.h"

#include <cstdint>
#include <string>
#include <vector>

class QPushButton;

namespace window_tests {

constexpr uint32_t kProbeType = rt::LibraryTypeId(2, 1);
constexpr uint32_t kProbeFunctionType = rt::LibraryTypeId(2, 2);
constexpr uint32_t kProbeFailingType = rt::LibraryTypeId(2, 3);
constexpr uint32_t kProbeOfferedType = rt::LibraryTypeId(2, 4);
constexpr uint32_t kProbeNoFocusType = rt::LibraryTypeId(2, 5);
// A type that is neither a window unit nor a menu (flags 0): it may not raise events.
constexpr uint32_t kPlainObjectType = rt::LibraryTypeId(2, 6);
// An option button probe (0x40 | 0x400).
constexpr uint32_t kProbeOptionType = rt::LibraryTypeId(2, 7);
// A type of a library the program lists but could not load.
constexpr uint32_t kMissingLibraryType = rt::LibraryTypeId(3, 1);

// Options word of the probe's type data.
namespace probe_option {
constexpr uint32_t kDefaultButton = 1; // operation 10 answers 1
constexpr uint32_t kClaimsKeys = 2;    // operation 8 claims every key
constexpr uint32_t kRaiseOnLoad = 4;   // raises event 7 from create and from 0x806F
} // namespace probe_option

// Type properties of the probe (indices from 8).
namespace probe_property {
constexpr int32_t kCaption = 8;
constexpr int32_t kNumber = 9;
constexpr int32_t kNumberIsOne = 10; // bool kind; operation 6 answers the number
constexpr int32_t kReal = 11;
constexpr int32_t kFont = 12;
constexpr int32_t kBlob = 13;
constexpr int32_t kRecreate = 14; // changing it answers 1 from operation 4
} // namespace probe_property

std::vector<std::byte> ProbeTypeData(uint32_t options, std::string_view captionGbk);

class ProbeUnit : public rt::UnitObject {
public:
    ProbeUnit(const rt::UnitCreateInfo& info, bool withWidget);

    void OnPrivateMessage(rt::PrivateMessage message) override;

    QPushButton* button() const;
    uint32_t options = 0;
    std::string caption;
    int32_t number = 0;
    double real = 0;
    rt::LogicalFont font = rt::DefaultGuiFont();
    std::string blob;
    int32_t recreate = 0;
    uint32_t createStyle = 0;
    std::vector<rt::PrivateMessage> messages;
    int32_t offered = 0; // events offered through operation 11
};

// The test library's record (library 2); library 1 is testbed::WindowAndMenuLibrary().
const rt::LibraryRecord& ProbeLibrary();

// Every probe created since the last Reset, in creation order: (unit id, control id).
struct Creation {
    uint32_t unitId;
    int32_t controlId;
};
std::vector<Creation>& Creations();

} // namespace window_tests
