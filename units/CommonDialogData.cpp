/*
 * Drives everything from one table. kRows ties each property to a member and a kind, and from it
 * come the descriptors, the property lookup and the block layout. Reading and writing each walk
 * the rows twice: non-text values as words first, then texts. So row order is the stored order,
 * and reordering or adding rows changes the format. Read and write use the same two passes, so
 * they stay in step.
 */
#include "CommonDialogData.h"

#include "CoreUnitBlock.h"

#include <climits>

namespace units {
namespace {

using D = CommonDialogData;
namespace K = rt::kind;
constexpr int32_t kOwn = rt::kCommonPropertyCount;
// FilterIndex has a lower bound of 0 and, in effect, no upper one.
constexpr int32_t kNoUpperBound = INT32_MAX;

// Properties 8 to 29, numbered by CommonDialogData::Property. The stored block holds the
// words in this order, then the texts in this order.
constexpr CommonDialogPropertyRow kRows[] = {
    {kOwn + D::DialogType, "DialogType", K::kChoice, {&D::dialogType, {}, 0, D::Help}},
    {kOwn + D::DialogTitle, "DialogTitle", K::kText, {&D::dialogTitle}},
    {kOwn + D::FileName, "FileName", K::kText, {&D::fileName}},
    {kOwn + D::Filter, "Filter", K::kText, {&D::filter}},
    {kOwn + D::FilterIndex, "FilterIndex", K::kInteger, {&D::filterIndex, {}, 0, kNoUpperBound}},
    {kOwn + D::InitialDirectory, "InitialDirectory", K::kText, {&D::initialDirectory}},
    {kOwn + D::DefaultExtension, "DefaultExtension", K::kText, {&D::defaultExtension}},
    {kOwn + D::PromptCreate, "PromptCreate", K::kBool, {&D::promptCreate}},
    {kOwn + D::FileMustExist, "FileMustExist", K::kBool, {&D::fileMustExist}},
    {kOwn + D::OverwritePrompt, "OverwritePrompt", K::kBool, {&D::overwritePrompt}},
    {kOwn + D::PathMustExist, "PathMustExist", K::kBool, {&D::pathMustExist}},
    {kOwn + D::NoChangeDirectory, "NoChangeDirectory", K::kBool, {&D::noChangeDirectory}},
    {kOwn + D::FontColor, "FontColor", K::kColour, {&D::fontColor}},
    {kOwn + D::FontBold, "FontBold", K::kBool, {&D::fontBold}},
    {kOwn + D::FontItalic, "FontItalic", K::kBool, {&D::fontItalic}},
    {kOwn + D::FontStrikeout, "FontStrikeout", K::kBool, {&D::fontStrikeout}},
    {kOwn + D::FontUnderline, "FontUnderline", K::kBool, {&D::fontUnderline}},
    {kOwn + D::FontName, "FontName", K::kText, {&D::fontName}},
    {kOwn + D::FontSize, "FontSize", K::kInteger, {&D::fontSize}},
    {kOwn + D::HelpFile, "HelpFile", K::kText, {&D::helpFile}},
    {kOwn + D::HelpCommand, "HelpCommand", K::kChoice, {&D::helpCommand, {}, 0, 5}},
    {kOwn + D::HelpContext, "HelpContext", K::kInteger, {&D::helpContext}},
};

// A value as the block gives it: a word, or a text.
struct BlockValue {
    // A neutral value that StoreKept and LoadKept convert to and from any member: word for
    // non-text kinds, bytes for texts.
    uint64_t word = 0;
    std::string bytes;
};

// Only text rows go in the text section; bools, colours, choices and integers are all stored as
// words.
bool IsText(const CommonDialogPropertyRow& row) { return row.kind == K::kText; }

} // namespace

// constinit makes this constant-initialised, so kCommonDialogDescriptor, in another file, can use
// its data safely during static initialisation.
constinit const std::array<rt::PropertyDescriptor, rt::kCommonPropertyCount + D::PropertyCount>
    kCommonDialogPropertyDescriptors = rt::PropertyDescriptors(kRows);

const CommonDialogPropertyRow* FindCommonDialogProperty(int32_t typeProperty) {
    return rt::FindProperty(kRows, kOwn + typeProperty);
}

std::optional<CommonDialogData> ReadCommonDialogData(std::span<const std::byte> data) {
    CommonDialogData d;
    if (data.empty())
        return d;
    BlockReader in(data);
    if (!in.version())
        return std::nullopt;
    for (const CommonDialogPropertyRow& row : kRows)
        if (!IsText(row))
            rt::StoreKept(d, row, BlockValue{static_cast<uint32_t>(in.word()), {}});
    for (const CommonDialogPropertyRow& row : kRows)
        if (IsText(row))
            rt::StoreKept(d, row, BlockValue{0, in.text()});
    // Checked once after both passes; a short or damaged block gives nothing.
    if (!in.ok())
        return std::nullopt;
    return d;
}

std::vector<std::byte> WriteCommonDialogData(const CommonDialogData& data) {
    BlockWriter out;
    out.version();
    for (const CommonDialogPropertyRow& row : kRows)
        if (!IsText(row))
            out.word(static_cast<int32_t>(rt::LoadKept<BlockValue>(data, row).word));
    for (const CommonDialogPropertyRow& row : kRows)
        if (IsText(row))
            out.text(rt::LoadKept<BlockValue>(data, row).bytes);
    return out.take();
}

} // namespace units
