/*
 * Writes the shared string table as one SST record, followed by as many CONTINUE records as the
 * strings need, and then an EXTSST index. Before each string header and each run of characters,
 * the loop checks BiffStream::room. It also notes where every bucketSize-th string begins, both in
 * the stream and within its record.
 */
#include "XlsSharedStrings.h"

#include "office/engine/Utf8.h"

#include <algorithm>

namespace office::engine {
namespace {

constexpr uint16_t kSstRecord = 0x00FC;
constexpr uint16_t kContinueRecord = 0x003C;
constexpr uint16_t kExtSstRecord = 0x00FF;
constexpr size_t kStringHeader = 3;
constexpr size_t kMaxBuckets = 128;
constexpr size_t kMinBucketSize = 8;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

struct BucketStart {
    uint32_t streamOffset;
    uint16_t recordOffset; // from the start of the record's header
};

} // namespace

void WriteSharedStrings(BiffStream& out, const StringTable& strings, const std::vector<uint32_t>& order,
                        uint32_t references) {
    // Strings per index entry: the count divided by 128 and rounded up, but never below 8. For
    // example, 5000 strings give 40 and 100 strings give 8.
    size_t bucketSize = std::max(kMinBucketSize, (order.size() + kMaxBuckets - 1) / kMaxBuckets);
    std::vector<BucketStart> buckets;

    out.begin(kSstRecord);
    out.u32(references);
    out.u32(static_cast<uint32_t>(order.size()));
    for (size_t i = 0; i < order.size(); ++i) {
        std::u16string text = ToUtf16(strings[order[i]]);
        bool compressed = BiffStream::IsCompressible(text);
        size_t unit = compressed ? 1 : 2;
        // The header and at least one character go into the same record.
        if (out.room() < kStringHeader + unit) {
            // No flags byte is written here, because the string's own header, written next,
            // carries it.
            out.end();
            out.begin(kContinueRecord);
        }
        // Noted after any record change, so both offsets point at the header inside the record
        // that actually holds it.
        if (i % bucketSize == 0)
            buckets.push_back(
                {static_cast<uint32_t>(out.position()), static_cast<uint16_t>(out.position() - out.recordStart())});
        out.u16(static_cast<uint16_t>(text.size()));
        out.u8(compressed ? 0 : 1);
        size_t done = 0;
        while (done < text.size()) {
            size_t take = std::min(out.room() / unit, text.size() - done);
            // If a chunk would end on a high surrogate while characters remain, it gives that unit
            // back so the pair moves on together; this can leave take at 0.
            if (take > 0 && take < text.size() - done && IsHighSurrogate(text[done + take - 1]))
                --take;
            // Nothing fits, so the new CONTINUE record repeats the flags byte and the loop
            // measures the room again.
            if (take == 0) {
                out.end();
                out.begin(kContinueRecord);
                out.u8(compressed ? 0 : 1);
                continue;
            }
            out.chars(std::u16string_view(text).substr(done, take), compressed);
            done += take;
        }
    }
    out.end();

    out.begin(kExtSstRecord);
    // Each index entry is eight bytes: the stream offset, the offset within the record, and a
    // zero.
    out.u16(static_cast<uint16_t>(bucketSize));
    for (const BucketStart& bucket : buckets) {
        out.u32(bucket.streamOffset);
        out.u16(bucket.recordOffset);
        out.u16(0);
    }
    out.end();
}

} // namespace office::engine
