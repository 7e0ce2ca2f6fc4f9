#pragma once

// One row of the list view, kept small: a 100,000-row list must not cost
// much beyond its texts. A row's cell texts and cell images share one heap block:
//   int32 cell count, then per cell: int32 text length, int32 image, text bytes.
// A row without any cell holds no block. Texts are GBK, without a NUL.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace units {

class RowCells {
public:
    int32_t count() const { return block_ ? load(0) : 0; }

    // The text of cell `column`; empty when the row has no such cell.
    std::string_view text(int32_t column) const {
        size_t at = find(column);
        return at ? std::string_view(block_.get() + at + 8, static_cast<size_t>(load(at))) : std::string_view();
    }
    // The image of cell `column`; -1 when none is set.
    int32_t image(int32_t column) const {
        size_t at = find(column);
        return at ? load(at + 4) : -1;
    }

    void setText(int32_t column, std::string_view text) { rebuild(column, &text, nullptr); }
    void setImage(int32_t column, int32_t image) { rebuild(column, nullptr, &image); }

    // Bytes held on the heap (for the memory accounting of the benchmark).
    size_t heapBytes() const { return block_ ? end() : 0; }

private:
    int32_t load(size_t at) const {
        int32_t v;
        std::memcpy(&v, block_.get() + at, 4);
        return v;
    }
    static void store(char* p, int32_t v) { std::memcpy(p, &v, 4); }

    // Offset of cell `column`'s entry, or 0 when the row has no such cell.
    size_t find(int32_t column) const {
        if (column < 0 || column >= count())
            return 0;
        size_t at = 4;
        for (int32_t c = 0; c < column; ++c)
            at += 8 + static_cast<size_t>(load(at));
        return at;
    }
    size_t end() const {
        size_t at = 4;
        for (int32_t c = 0, n = count(); c < n; ++c)
            at += 8 + static_cast<size_t>(load(at));
        return at;
    }

    // Copies the block with cell `column` replaced (cells up to it are added empty).
    void rebuild(int32_t column, const std::string_view* text, const int32_t* image) {
        int32_t oldCount = count();
        int32_t newCount = column >= oldCount ? column + 1 : oldCount;
        size_t oldLength = column < oldCount ? static_cast<size_t>(load(find(column))) : 0;
        size_t newLength = text ? text->size() : oldLength;
        size_t oldEnd = block_ ? end() : 4;
        size_t size = oldEnd + 8 * static_cast<size_t>(newCount - oldCount) + newLength - oldLength;
        std::unique_ptr<char[]> next(new char[size]);
        store(next.get(), newCount);
        size_t from = 4, to = 4;
        for (int32_t c = 0; c < newCount; ++c) {
            bool old = c < oldCount;
            int32_t length = old ? load(from) : 0;
            int32_t cellImage = old ? load(from + 4) : -1;
            const char* bytes = old ? block_.get() + from + 8 : nullptr;
            if (c == column) {
                if (text) {
                    length = static_cast<int32_t>(text->size());
                    bytes = text->data();
                }
                if (image)
                    cellImage = *image;
            }
            store(next.get() + to, length);
            store(next.get() + to + 4, cellImage);
            if (length)
                std::memcpy(next.get() + to + 8, bytes, static_cast<size_t>(length));
            to += 8 + static_cast<size_t>(length);
            if (old)
                from += 8 + static_cast<size_t>(load(from));
        }
        block_ = std::move(next);
    }

    std::unique_ptr<char[]> block_;
};

// A row's background tint (see RowTint.h for the colours).
enum class RowTint : uint8_t { None = 0, Green, Sky, Blue, Yellow, Orange, Grey, Purple, Vermillion };
inline constexpr int32_t kRowTintCount = 9;

struct ListRow {
    RowCells cells;
    int32_t image = -1;     // row image index; -1 none
    int32_t stateImage = 0; // 1-based state image number; 0 none
    int32_t indent = 0;
    int32_t data = 0;
    int32_t tip = -1;  // the row's own tooltip: an index into the model's tip texts; -1 none
    uint8_t tint = 0;  // RowTint
    uint8_t group = 0; // the caller's class of the row (0-31), by which the view may hide it
    bool bold = false;
};

} // namespace units
