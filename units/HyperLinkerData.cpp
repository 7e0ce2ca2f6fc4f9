/*
 * Reads and writes the hyperlink box's stored block through BlockReader and BlockWriter, one field
 * at a time in a fixed order, so the two functions must keep that order in step.
 */
#include "HyperLinkerData.h"

#include "CoreUnitBlock.h"

namespace units {

std::optional<HyperLinkerData> ReadHyperLinkerData(std::span<const std::byte> data, uint32_t defaultHoverColour) {
    HyperLinkerData d;
    // Set before the empty check so that an empty block still gets the caller's hover colour; a
    // non-empty block overwrites it.
    d.hoverColor = defaultHoverColour;
    if (data.empty())
        return d;
    BlockReader in(data);
    // A version the reader refuses yields nothing rather than defaults.
    if (!in.version())
        return std::nullopt;
    // Choices are clamped, so a stored kind of 7 reads as Web and a border of 9 as 5.
    d.kind = ClampChoice(in.word(), HyperLinkerData::Web);
    d.linkColor = static_cast<uint32_t>(in.word());
    d.visitedColor = static_cast<uint32_t>(in.word());
    d.hoverColor = static_cast<uint32_t>(in.word());
    d.backColor = static_cast<uint32_t>(in.word());
    d.border = ClampChoice(in.word(), HyperLinkerData::kMaxBorder);
    d.font = in.block();
    d.caption = in.text();
    d.mailAddress = in.text();
    d.linkAddress = in.text();
    // The reader is checked once, after all fields, so a block that fails anywhere yields nothing.
    if (!in.ok())
        return std::nullopt;
    return d;
}

std::vector<std::byte> WriteHyperLinkerData(const HyperLinkerData& data) {
    BlockWriter out;
    out.version();
    out.word(data.kind);
    out.word(static_cast<int32_t>(data.linkColor));
    out.word(static_cast<int32_t>(data.visitedColor));
    out.word(static_cast<int32_t>(data.hoverColor));
    out.word(static_cast<int32_t>(data.backColor));
    out.word(data.border);
    out.block(data.font);
    out.text(data.caption);
    out.text(data.mailAddress);
    out.text(data.linkAddress);
    return out.take();
}

} // namespace units
