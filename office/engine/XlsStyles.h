#pragma once

// A workbook's styles as the 97-2003 binary workbook records them: FONT,
// FORMAT, XF, STYLE and, when colours outside the standard palette are used,
// PALETTE. The first 21 XF records are the standard ones every workbook
// carries (15 style XFs, the default cell XF 15, five built-in styles); each
// further style of the workbook gets one cell XF.

#include "office/engine/BiffStream.h"
#include "office/engine/Status.h"
#include "office/engine/StyleTable.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace office::engine {

class XlsStyles {
public:
    // Fails when the workbook has more fonts or styles than the format holds.
    static Result<XlsStyles> Build(const StyleTable& styles);

    uint16_t xfFor(uint16_t styleId) const {
        return styleId == 0 ? kDefaultCellXf : uint16_t(kFirstCellXf + styleId - 1);
    }
    void write(BiffStream& out) const;

private:
    static constexpr uint16_t kDefaultCellXf = 15;
    static constexpr uint16_t kFirstCellXf = 21;

    struct Font {
        std::u16string name;
        uint16_t twips = 220;
        uint16_t color = 0x7FFF; // palette index; 0x7FFF automatic
        uint8_t underline = 0;
        uint8_t script = 0;
        bool bold = false;
        bool italic = false;
        bool strikethrough = false;
        bool shadow = false;
        bool operator==(const Font&) const = default;
    };
    struct Xf {
        uint16_t font = 0;
        uint16_t format = 0;
        uint8_t alignment = 0;
        uint8_t indent = 0;
    };
    class Palette;

    static void writeFont(BiffStream& out, const Font& font);

    Font defaultFont_;
    std::vector<Font> fonts_; // after the four copies of the default font
    std::vector<std::pair<uint16_t, std::u16string>> formats_;
    std::vector<Xf> cellXfs_; // for styles 1, 2, ...
    std::array<uint32_t, 56> palette_{};
    bool paletteChanged_ = false;
};

} // namespace office::engine
