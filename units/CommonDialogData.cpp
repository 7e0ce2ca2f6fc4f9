#include "CommonDialogData.h"

#include "CoreUnitBlock.h"

namespace units {
namespace {

using D = CommonDialogData;

enum class WordKind { Plain, Bool, Choice, NotNegative };

struct WordField {
    int32_t property;
    int32_t D::*member;
    WordKind kind;
    int32_t max; // choices only
};

// In the order of the stored block.
constexpr WordField kWordFields[] = {
    {D::DialogType, &D::dialogType, WordKind::Choice, D::Help},
    {D::FilterIndex, &D::filterIndex, WordKind::NotNegative, 0},
    {D::PromptCreate, &D::promptCreate, WordKind::Bool, 0},
    {D::FileMustExist, &D::fileMustExist, WordKind::Bool, 0},
    {D::OverwritePrompt, &D::overwritePrompt, WordKind::Bool, 0},
    {D::PathMustExist, &D::pathMustExist, WordKind::Bool, 0},
    {D::NoChangeDirectory, &D::noChangeDirectory, WordKind::Bool, 0},
    {D::FontColor, &D::fontColor, WordKind::Plain, 0},
    {D::FontBold, &D::fontBold, WordKind::Bool, 0},
    {D::FontItalic, &D::fontItalic, WordKind::Bool, 0},
    {D::FontStrikeout, &D::fontStrikeout, WordKind::Bool, 0},
    {D::FontUnderline, &D::fontUnderline, WordKind::Bool, 0},
    {D::FontSize, &D::fontSize, WordKind::Plain, 0},
    {D::HelpCommand, &D::helpCommand, WordKind::Choice, 5},
    {D::HelpContext, &D::helpContext, WordKind::Plain, 0},
};
static_assert(std::size(kWordFields) == 15);

struct TextField {
    int32_t property;
    std::string D::*member;
};

// In the order of the stored block.
constexpr TextField kTextFields[] = {
    {D::DialogTitle, &D::dialogTitle},
    {D::FileName, &D::fileName},
    {D::Filter, &D::filter},
    {D::InitialDirectory, &D::initialDirectory},
    {D::DefaultExtension, &D::defaultExtension},
    {D::FontName, &D::fontName},
    {D::HelpFile, &D::helpFile},
};
static_assert(std::size(kWordFields) + std::size(kTextFields) == D::PropertyCount);

int32_t Normalised(const WordField& field, int32_t value) {
    switch (field.kind) {
    case WordKind::Bool:
        return value != 0 ? 1 : 0;
    case WordKind::Choice:
        return ClampChoice(value, field.max);
    case WordKind::NotNegative:
        return value < 0 ? 0 : value;
    case WordKind::Plain:
        break;
    }
    return value;
}

} // namespace

void CommonDialogData::set(int32_t property, uint32_t word, const std::string& text) {
    for (const WordField& field : kWordFields)
        if (field.property == property)
            this->*field.member = Normalised(field, static_cast<int32_t>(word));
    for (const TextField& field : kTextFields)
        if (field.property == property)
            this->*field.member = text;
}

uint32_t CommonDialogData::word(int32_t property) const {
    for (const WordField& field : kWordFields)
        if (field.property == property)
            return static_cast<uint32_t>(this->*field.member);
    return 0;
}

const std::string* CommonDialogData::text(int32_t property) const {
    for (const TextField& field : kTextFields)
        if (field.property == property)
            return &(this->*field.member);
    return nullptr;
}

std::optional<CommonDialogData> ReadCommonDialogData(std::span<const std::byte> data) {
    CommonDialogData d;
    if (data.empty())
        return d;
    BlockReader in(data);
    if (!in.version())
        return std::nullopt;
    for (const WordField& field : kWordFields)
        d.*field.member = Normalised(field, in.word());
    for (const TextField& field : kTextFields)
        d.*field.member = in.text();
    if (!in.ok())
        return std::nullopt;
    return d;
}

std::vector<std::byte> WriteCommonDialogData(const CommonDialogData& data) {
    BlockWriter out;
    out.version();
    for (const WordField& field : kWordFields)
        out.word(data.*field.member);
    for (const TextField& field : kTextFields)
        out.text(data.*field.member);
    return out.take();
}

} // namespace units
