/*
 * Reads and writes the button's stored block in a fixed order: version, three choice words,
 * picture block, font block, then caption text. WriteButtonData mirrors ReadButtonData field for
 * field, so the two orders must change together. Empty input gives the defaults.
 */
#include "ButtonData.h"

#include "CoreUnitBlock.h"

#include "runtime/Gbk.h"

namespace units {

std::string ButtonData::DefaultCaption() { return rt::Gbk("按钮"); }

std::optional<ButtonData> ReadButtonData(std::span<const std::byte> data) {
    ButtonData d;
    if (data.empty())
        return d;
    BlockReader in(data);
    if (!in.version())
        return std::nullopt;
    // Clamping here keeps out-of-range template values from reaching AlignmentOf and
    // isDefaultButton.
    d.buttonType = ClampChoice(in.word(), ButtonData::kMaxButtonType);
    d.horizontalAlign = ClampChoice(in.word(), ButtonData::kMaxAlign);
    d.verticalAlign = ClampChoice(in.word(), ButtonData::kMaxAlign);
    d.picture = in.block();
    d.font = in.block();
    d.caption = in.text();
    // Failure is checked once after all fields are read; a partly filled d is then thrown away.
    if (!in.ok())
        return std::nullopt;
    return d;
}

std::vector<std::byte> WriteButtonData(const ButtonData& data) {
    BlockWriter out;
    out.version();
    out.word(data.buttonType);
    out.word(data.horizontalAlign);
    out.word(data.verticalAlign);
    out.block(data.picture);
    out.block(data.font);
    out.text(data.caption);
    return out.take();
}

} // namespace units
