#pragma once

// The button's own properties (8-13) and their stored form in the window
// template: version 1, ButtonType, HorizontalAlign, VerticalAlign, the picture
// and the font as byte blocks, then the caption as a text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace units {

// The button's one event: it was clicked.
constexpr int32_t kButtonClickedEvent = 0;

struct ButtonData {
    enum Property : int32_t { // type property numbers (property index - 8)
        Picture = 0,
        ButtonType = 1,
        ButtonCaption = 2,
        HorizontalAlign = 3,
        VerticalAlign = 4,
        ButtonFont = 5,
    };
    static constexpr int32_t kMaxButtonType = 1; // 1: the default push button
    static constexpr int32_t kMaxAlign = 2;      // 0 left/top, 1 centre, 2 right/bottom

    std::string picture; // image file bytes (any format the image reader knows); empty: none
    int32_t buttonType = 0;
    std::string caption = DefaultCaption();
    int32_t horizontalAlign = 1;
    int32_t verticalAlign = 1;
    std::string font; // 60-byte logical-font record; empty: the default GUI font

    static std::string DefaultCaption(); // 按钮, GBK
};

// The defaults for empty data; nothing for a newer version or a malformed block.
// Choice values are clamped into their ranges.
std::optional<ButtonData> ReadButtonData(std::span<const std::byte> data);
std::vector<std::byte> WriteButtonData(const ButtonData& data);

} // namespace units
