/*
 * Reads and writes the unit property blocks. The reader keeps a position and a sticky ok flag over
 * a borrowed span, which must outlive it. Each read goes through take(), which advances past the
 * bytes it returns. The writer only appends to a byte vector that take() hands over.
 */
#include "CoreUnitBlock.h"

#include "runtime/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace units {

bool BlockReader::take(size_t n, std::span<const std::byte>& out) {
    // Compares n with the bytes left instead of adding n to pos_, so a huge n cannot overflow.
    // pos_ never passes the end, so the subtraction never wraps.
    if (!ok_ || data_.size() - pos_ < n) {
        ok_ = false;
        return false;
    }
    out = data_.subspan(pos_, n);
    pos_ += n;
    return true;
}

int32_t BlockReader::word() {
    std::span<const std::byte> field;
    if (!take(4, field))
        return 0;
    uint32_t v = 0;
    // Little-endian: the bytes 01 00 00 00 give 1, and FF FF FF FF gives -1 after the cast.
    for (size_t i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(field[i]) << (8 * i);
    return static_cast<int32_t>(v);
}

std::string BlockReader::block() {
    int32_t n = word();
    std::span<const std::byte> field;
    // A negative count, such as -1, marks the whole reader as failed instead of being read as a
    // huge size.
    if (n < 0) {
        ok_ = false;
        return {};
    }
    if (!take(static_cast<size_t>(n), field))
        return {};
    return {reinterpret_cast<const char*>(field.data()), field.size()};
}

std::string BlockReader::text() {
    if (!ok_)
        return {};
    auto rest = data_.subspan(pos_);
    auto nul = std::find(rest.begin(), rest.end(), std::byte{0});
    // A text with no NUL before the end of the data fails the reader and leaves the position where
    // it was.
    if (nul == rest.end()) {
        ok_ = false;
        return {};
    }
    size_t n = static_cast<size_t>(nul - rest.begin());
    std::string s(reinterpret_cast<const char*>(rest.data()), n);
    // Moves past the NUL as well, so the next field starts after it.
    pos_ += n + 1;
    return s;
}

void BlockWriter::append(const void* p, size_t n) {
    auto* b = static_cast<const std::byte*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
}

void BlockWriter::word(int32_t value) { rt::AppendLittleEndian(bytes_, static_cast<uint32_t>(value)); }

void BlockWriter::block(std::string_view bytes) {
    word(static_cast<int32_t>(bytes.size()));
    append(bytes.data(), bytes.size());
}

void BlockWriter::text(std::string_view gbk) {
    // find gives npos when there is no NUL, and min then keeps the whole view.
    gbk = gbk.substr(0, std::min(gbk.size(), gbk.find('\0')));
    append(gbk.data(), gbk.size());
    bytes_.push_back(std::byte{0});
}

} // namespace units
