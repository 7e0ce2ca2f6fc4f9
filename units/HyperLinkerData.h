#pragma once

// The hyperlink box's own properties (8-17) and their stored form: version 1,
// LinkKind, LinkColor, VisitedColor, HoverColor, LinkBackColor, LinkBorder, the
// font as a byte block, then the texts LinkCaption, MailAddress, LinkAddress.
// Colours are 0x00BBGGRR; 0xFF000000 is the button-face colour.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace units {

// Raised when opening a non-empty target failed: the desktop has no program for it.
constexpr int32_t kLinkNotOpenedEvent = 0;

struct HyperLinkerData {
    enum Property : int32_t { // type property numbers (property index - 8)
        LinkCaption = 0,
        LinkKind = 1,
        MailAddress = 2,
        LinkAddress = 3,
        LinkColor = 4,
        VisitedColor = 5,
        HoverColor = 6,
        LinkBackColor = 7,
        LinkBorder = 8,
        LinkFont = 9,
    };
    enum Kind : int32_t { Mail = 0, Web = 1 };
    static constexpr int32_t kMaxBorder = 5;

    std::string caption; // GBK; empty: the target address is shown
    int32_t kind = Mail;
    std::string mailAddress;
    std::string linkAddress;
    uint32_t linkColor = 0xFF0000;    // blue
    uint32_t visitedColor = 0x000080; // dark red
    uint32_t hoverColor = 0;          // the system highlight colour at creation
    uint32_t backColor = 0xFF000000;  // button face
    int32_t border = 0;
    std::string font; // 60-byte logical-font record; empty: the default GUI font

    // The address that a click opens and an empty caption shows: LinkAddress for a web
    // link, MailAddress for an e-mail link.
    const std::string& address() const { return kind == Web ? linkAddress : mailAddress; }
};

// Empty data gives the defaults with the given hover colour; a newer version or a
// malformed block gives nothing. Choice values are clamped into their ranges.
std::optional<HyperLinkerData> ReadHyperLinkerData(std::span<const std::byte> data, uint32_t defaultHoverColour);
std::vector<std::byte> WriteHyperLinkerData(const HyperLinkerData& data);

} // namespace units
