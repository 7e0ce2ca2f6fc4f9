#include "NeedleFinder.h"

#include <cstring>

namespace rt::core {

NeedleFinder::NeedleFinder(std::string_view needle, bool ignoreCase) : needle_(needle), fold_(false) {
    if (!ignoreCase)
        return;
    // A needle without letters is found exactly; otherwise anchor on a byte whose case cannot vary.
    for (size_t i = 0; i < needle_.size(); ++i) {
        auto c = static_cast<unsigned char>(needle_[i]);
        if (IsAsciiLetter(c))
            fold_ = true;
        else if (anchor_ == npos)
            anchor_ = i;
    }
}

bool NeedleFinder::FoldedEqual(const char* at) const {
    for (size_t i = 0; i < needle_.size(); ++i)
        if (FoldAscii(static_cast<unsigned char>(at[i])) != FoldAscii(static_cast<unsigned char>(needle_[i])))
            return false;
    return true;
}

size_t NeedleFinder::Next(const char* text, size_t from, size_t end) const {
    size_t n = needle_.size();
    if (end < from || end - from < n)
        return npos;
    if (!fold_) {
        const void* hit = ::memmem(text + from, end - from, needle_.data(), n);
        return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text) : npos;
    }
    size_t lastStart = end - n;
    if (anchor_ != npos) {
        auto anchorByte = static_cast<unsigned char>(needle_[anchor_]);
        for (size_t p = from + anchor_; p <= lastStart + anchor_;) {
            const void* hit = std::memchr(text + p, anchorByte, lastStart + anchor_ + 1 - p);
            if (!hit)
                return npos;
            size_t q = static_cast<size_t>(static_cast<const char*>(hit) - text) - anchor_;
            if (FoldedEqual(text + q))
                return q;
            p = q + anchor_ + 1;
        }
        return npos;
    }
    // Letters only: scan for the first letter in either case.
    auto first = static_cast<unsigned char>(needle_[0] | 0x20);
    for (size_t q = from; q <= lastStart; ++q)
        if ((static_cast<unsigned char>(text[q]) | 0x20) == first && FoldedEqual(text + q))
            return q;
    return npos;
}

} // namespace rt::core
