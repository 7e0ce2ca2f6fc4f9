#pragma once

// The common dialog's own properties (8-37) and their stored form: version 1,
// fifteen integers (DialogType, FilterIndex, properties 15-19, 20-24, 26, 28 and
// 29), then the texts DialogTitle, FileName, Filter, InitialDirectory,
// DefaultExtension and properties 25 and 27. The font (20-26) and help (27-29)
// properties are kept but not acted on.

#include "runtime/PropertyTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace units {

struct CommonDialogData {
    enum Property : int32_t { // type property numbers (property index - 8)
        DialogType = 0,
        DialogTitle = 1,
        FileName = 2,
        Filter = 3,
        FilterIndex = 4,
        InitialDirectory = 5,
        DefaultExtension = 6,
        PromptCreate = 7,
        FileMustExist = 8,
        OverwritePrompt = 9,
        PathMustExist = 10,
        NoChangeDirectory = 11,
        FontColor = 12,
        FontBold = 13,
        FontItalic = 14,
        FontStrikeout = 15,
        FontUnderline = 16,
        FontName = 17,
        FontSize = 18,
        HelpFile = 19,
        HelpCommand = 20,
        HelpContext = 21,
        PropertyCount = 22,
    };
    enum Type : int32_t { OpenFile = 0, SaveFile = 1, Font = 2, Help = 3 };

    int32_t dialogType = OpenFile;
    std::string dialogTitle; // texts are GBK
    std::string fileName;
    std::string filter; // "description|pattern|description|pattern..."
    int32_t filterIndex = 0;
    std::string initialDirectory;
    std::string defaultExtension;
    int32_t promptCreate = 0;
    int32_t fileMustExist = 1;
    int32_t overwritePrompt = 1;
    int32_t pathMustExist = 1;
    int32_t noChangeDirectory = 0;
    int32_t fontColor = 0;
    int32_t fontBold = 0;
    int32_t fontItalic = 0;
    int32_t fontStrikeout = 0;
    int32_t fontUnderline = 0;
    std::string fontName;
    int32_t fontSize = 0;
    std::string helpFile;
    int32_t helpCommand = 0;
    int32_t helpContext = 0;
};

// A common dialog property: kept in its member as written, choices clamped, flags 0 or 1,
// FilterIndex at least 0. Texts are GBK.
using CommonDialogPropertyRow = rt::PropertyRow<rt::Kept<CommonDialogData>>;

// The row of a type property (index - 8), or null.
const CommonDialogPropertyRow* FindCommonDialogProperty(int32_t typeProperty);
// The type's descriptors, made from its rows.
extern const std::array<rt::PropertyDescriptor, rt::kCommonPropertyCount + CommonDialogData::PropertyCount>
    kCommonDialogPropertyDescriptors;

// Empty data gives the defaults; a newer version or a malformed block gives nothing.
std::optional<CommonDialogData> ReadCommonDialogData(std::span<const std::byte> data);
std::vector<std::byte> WriteCommonDialogData(const CommonDialogData& data);

} // namespace units
