#include "NeedleFinder.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rt::core {
namespace {

// A rough rank of how common a byte is in the texts the tool handles (GBK replies,
// tracking numbers, markup); lower is rarer.
constexpr int ByteRank(unsigned char c) {
    if (c == ' ')
        return 250;
    if (c >= 'a' && c <= 'z')
        return 200;
    if (c >= '0' && c <= '9')
        return 190;
    if (c >= 'A' && c <= 'Z')
        return 160;
    if (c >= 0x80)
        return 120;
    if (c == '\r' || c == '\n' || c == '\t')
        return 60;
    return 80;
}

// The ranks looked up, not worked out again for each byte of each needle: a finder is made
// for every search, most of them over short texts.
constexpr auto kByteRanks = [] {
    std::array<uint8_t, 256> ranks{};
    for (int c = 0; c < 256; ++c)
        ranks[static_cast<size_t>(c)] = static_cast<uint8_t>(ByteRank(static_cast<unsigned char>(c)));
    return ranks;
}();

uint8_t RankOf(char c) { return kByteRanks[static_cast<unsigned char>(c)]; }

// The anchor scan gives way to the pair test once it has seen this many hits that
// were no match, at more than one per kDenseSpacing bytes.
constexpr size_t kMissesBeforeJudging = 64;
constexpr size_t kDenseSpacing = 32;

size_t Offset(const void* hit, const char* text) {
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text) : NeedleFinder::npos;
}

} // namespace

NeedleFinder::NeedleFinder(std::string_view needle, bool ignoreCase) : needle_(needle) {
    if (needle_.empty())
        return;
    // A needle without letters is found exactly even when case is to be ignored.
    uint8_t anchorRank = RankOf(needle_[0]);
    for (size_t i = 0; i < needle_.size(); ++i) {
        auto c = static_cast<unsigned char>(needle_[i]);
        if (ignoreCase && IsAsciiLetter(c))
            fold_ = true;
        else if (foldAnchor_ == npos)
            foldAnchor_ = i;
        if (uint8_t rank = RankOf(needle_[i]); rank < anchorRank) {
            anchor_ = i;
            anchorRank = rank;
        }
    }
    partner_ = anchor_ == 0 ? needle_.size() - 1 : 0;
    uint8_t partnerRank = RankOf(needle_[partner_]);
    for (size_t i = 0; i < needle_.size(); ++i) {
        if (uint8_t rank = RankOf(needle_[i]); i != anchor_ && rank < partnerRank) {
            partner_ = i;
            partnerRank = rank;
        }
    }
}

bool NeedleFinder::FoldedEqual(const char* at) const {
    for (size_t i = 0; i < needle_.size(); ++i)
        if (FoldAscii(static_cast<unsigned char>(at[i])) != FoldAscii(static_cast<unsigned char>(needle_[i])))
            return false;
    return true;
}

void NeedleFinder::CountMiss(size_t scanned) {
    ++misses_;
    scanned_ += scanned;
    if (misses_ >= kMissesBeforeJudging)
        dense_ = scanned_ < misses_ * kDenseSpacing;
}

size_t NeedleFinder::Next(const char* text, size_t from, size_t end) {
    size_t n = needle_.size();
    if (end < from || end - from < n)
        return npos;
    if (n == 0)
        return from;
    size_t lastStart = end - n;
    if (fold_)
        return FoldScan(text, from, lastStart);
    if (n == 1)
        return Offset(std::memchr(text + from, needle_[0], end - from), text);
    return dense_ ? PairScan(text, from, lastStart) : AnchorScan(text, from, lastStart);
}

size_t NeedleFinder::NextInString(const char* text, size_t from) {
    size_t n = needle_.size();
    if (fold_ || dense_ || n == 0 || length_ != npos) {
        if (length_ == npos)
            length_ = from + std::strlen(text + from);
        return Next(text, from, length_);
    }
    // The bytes before the anchor must exist before the scan may start behind them.
    for (size_t i = 0; i < anchor_; ++i)
        if (text[from + i] == '\0')
            return npos;
    auto anchorByte = static_cast<unsigned char>(needle_[anchor_]);
    for (size_t at = from + anchor_;;) {
        const char* hit = std::strchr(text + at, anchorByte);
        if (!hit)
            return npos;
        size_t q = static_cast<size_t>(hit - text) - anchor_;
        // strncmp stops at the text's NUL, which the needle cannot hold.
        if (std::strncmp(text + q, needle_.data(), n) == 0)
            return q;
        CountMiss(static_cast<size_t>(hit - text) + 1 - at);
        at = static_cast<size_t>(hit - text) + 1;
        if (dense_) {
            length_ = at + std::strlen(text + at);
            return Next(text, q + 1, length_);
        }
    }
}

size_t NeedleFinder::AnchorScan(const char* text, size_t from, size_t lastStart) {
    size_t n = needle_.size();
    auto anchorByte = static_cast<unsigned char>(needle_[anchor_]);
    for (size_t at = from + anchor_; at <= lastStart + anchor_;) {
        const void* found = std::memchr(text + at, anchorByte, lastStart + anchor_ + 1 - at);
        if (!found)
            return npos;
        size_t hit = Offset(found, text);
        size_t q = hit - anchor_;
        if (std::memcmp(text + q, needle_.data(), n) == 0)
            return q;
        CountMiss(hit + 1 - at);
        at = hit + 1;
        if (dense_)
            return PairScan(text, q + 1, lastStart);
    }
    return npos;
}

size_t NeedleFinder::PairScan(const char* text, size_t from, size_t lastStart) const {
    size_t n = needle_.size();
    size_t i = from;
#if defined(__SSE2__)
    const __m128i anchorBytes = _mm_set1_epi8(needle_[anchor_]);
    const __m128i partnerBytes = _mm_set1_epi8(needle_[partner_]);
    // Start positions i..i+15 per step; the furthest byte read is text[i + 15 + n - 1] <= text[end - 1].
    for (; i <= lastStart && lastStart - i >= 15; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + anchor_));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + partner_));
        auto both = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, anchorBytes), _mm_cmpeq_epi8(b, partnerBytes))));
        for (; both != 0; both &= both - 1) {
            size_t q = i + static_cast<size_t>(std::countr_zero(both));
            if (std::memcmp(text + q, needle_.data(), n) == 0)
                return q;
        }
    }
#endif
    for (; i <= lastStart; ++i)
        if (text[i + anchor_] == needle_[anchor_] && std::memcmp(text + i, needle_.data(), n) == 0)
            return i;
    return npos;
}

size_t NeedleFinder::FoldScan(const char* text, size_t from, size_t lastStart) const {
    if (foldAnchor_ != npos) {
        auto anchorByte = static_cast<unsigned char>(needle_[foldAnchor_]);
        for (size_t p = from + foldAnchor_; p <= lastStart + foldAnchor_;) {
            const void* hit = std::memchr(text + p, anchorByte, lastStart + foldAnchor_ + 1 - p);
            if (!hit)
                return npos;
            size_t q = Offset(hit, text) - foldAnchor_;
            if (FoldedEqual(text + q))
                return q;
            p = q + foldAnchor_ + 1;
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
