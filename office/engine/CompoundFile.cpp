/*
 * Serializes a list of named streams into one compound file image, first laying everything out and
 * then writing it. Layout hands out sector numbers in a fixed order and records each contiguous
 * run in `chains`: large streams, then the mini stream that packs small streams into 64-byte mini
 * sectors, then the mini FAT, the directory, the FAT and any DIFAT sectors. The directory entries
 * are then linked into a balanced red-black tree below the Root Entry. Last, the FAT is filled
 * from the chains, and every table and the stream contents are written into one zeroed buffer.
 */
#include "CompoundFile.h"

#include "runtime/LittleEndian.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <numeric>

namespace office::engine {
namespace {

constexpr uint32_t kSectorSize = 512;
constexpr uint32_t kMiniSectorSize = 64;
constexpr uint32_t kMiniStreamCutoff = 4096;
// Each FAT, mini FAT or DIFAT sector holds 128 four-byte sector numbers.
constexpr uint32_t kIdsPerSector = kSectorSize / 4;
constexpr uint32_t kHeaderFatSlots = 109;
constexpr uint32_t kIdsPerDifatSector = kIdsPerSector - 1; // the last slot chains to the next
// A directory entry takes 128 bytes, so four entries fit in one sector.
constexpr uint32_t kEntriesPerSector = kSectorSize / 128;

constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kDifatSector = 0xFFFFFFFC;
constexpr uint32_t kNoStream = 0xFFFFFFFF;

constexpr uint8_t kTypeStream = 2;
constexpr uint8_t kTypeRoot = 5;
constexpr uint8_t kRed = 0;
constexpr uint8_t kBlack = 1;

// Rounds up, so a partly used sector still counts: 4097 bytes in 512-byte sectors gives (4097 +
// 511) / 512 = 9.
uint32_t SectorsFor(uint64_t bytes, uint32_t sectorSize) {
    return static_cast<uint32_t>((bytes + sectorSize - 1) / sectorSize);
}

void Put16(uint8_t* at, uint16_t v) { rt::StoreLittleEndian(at, v); }
void Put32(uint8_t* at, uint32_t v) { rt::StoreLittleEndian(at, v); }

// Directory order: shorter names first, then by upper-cased UTF-16 units.
bool DirectoryLess(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size())
        return a.size() < b.size();
    for (size_t i = 0; i < a.size(); ++i) {
        // Only ASCII a-z are folded; every other UTF-16 unit compares by its raw value.
        auto upper = [](char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; };
        if (upper(a[i]) != upper(b[i]))
            return upper(a[i]) < upper(b[i]);
    }
    // Names that differ only in the case of a-z count as equal.
    return false;
}

// The in-memory form of one directory entry. left, right and child hold indices into the entries
// vector, and those indices are also the entries' directory slots. start is a sector number for
// large streams and a mini sector number for small ones.
struct Entry {
    std::u16string name;
    uint8_t type = kTypeStream;
    uint8_t color = kBlack;
    uint32_t left = kNoStream;
    uint32_t right = kNoStream;
    uint32_t child = kNoStream;
    uint32_t start = kEndOfChain;
    uint64_t size = 0;
};

// Builds a balanced tree over sorted[first, last) and answers its root. All
// levels but the deepest are full, so colouring the deepest level red (and
// the rest black) keeps every path's count of black entries equal.
uint32_t BuildTree(std::vector<Entry>& entries, const std::vector<uint32_t>& sorted, size_t first, size_t last,
                   int depth, int redDepth) {
    if (first >= last)
        return kNoStream;
    // Taking the middle makes the halves differ by at most one. For example, five entries put
    // sorted[2] at the root, with [0,2) giving sorted[1] and [3,5) giving sorted[4] one level
    // below.
    size_t middle = first + (last - first) / 2;
    Entry& node = entries[sorted[middle]];
    node.color = depth == redDepth ? kRed : kBlack;
    uint32_t left = BuildTree(entries, sorted, first, middle, depth + 1, redDepth);
    uint32_t right = BuildTree(entries, sorted, middle + 1, last, depth + 1, redDepth);
    entries[sorted[middle]].left = left;
    entries[sorted[middle]].right = right;
    return sorted[middle];
}

} // namespace

std::vector<uint8_t> BuildCompoundFile(std::span<const CompoundStream> streams) {
    // Slot 0 is the Root Entry, so stream i gets slot i + 1; the contents loop at the end reads
    // entries[i + 1] for streams[i].
    std::vector<Entry> entries(1);
    entries[0].name = u"Root Entry";
    entries[0].type = kTypeRoot;

    // --- Lay out the sectors: big streams, mini stream, mini FAT, directory --------
    uint32_t nextSector = 0;
    // A running count of mini sectors handed out so far, which is also the next small stream's
    // starting mini sector.
    uint32_t miniSectors = 0;
    std::vector<uint32_t> miniFat;
    std::vector<std::pair<uint32_t, uint32_t>> chains; // first sector, count
    for (const CompoundStream& stream : streams) {
        assert(!stream.name.empty() && stream.name.size() <= 31);
        Entry entry;
        entry.name = stream.name;
        entry.size = stream.data.size();
        // Large streams take consecutive whole sectors from 0 upward. Only the run is recorded
        // here; its FAT entries are written once the FAT exists.
        if (stream.data.size() >= kMiniStreamCutoff) {
            entry.start = nextSector;
            uint32_t count = SectorsFor(stream.data.size(), kSectorSize);
            chains.emplace_back(nextSector, count);
            nextSector += count;
        } else if (!stream.data.empty()) {
            // The mini FAT chain is built at once. For example, a 100-byte stream starting at mini
            // sector 3 takes 2 mini sectors and gets the entries 4 and end-of-chain. An empty
            // stream takes neither kind of sector and keeps start at end-of-chain.
            entry.start = miniSectors;
            uint32_t count = SectorsFor(stream.data.size(), kMiniSectorSize);
            for (uint32_t i = 0; i < count; ++i)
                miniFat.push_back(i + 1 < count ? miniSectors + i + 1 : kEndOfChain);
            miniSectors += count;
        }
        entries.push_back(std::move(entry));
    }
    uint32_t miniStreamStart = nextSector;
    // The mini stream is itself an ordinary sector chain owned by the Root Entry: for example, 10
    // mini sectors are 640 bytes, which need 2 sectors.
    uint32_t miniStreamSectors = SectorsFor(uint64_t(miniSectors) * kMiniSectorSize, kSectorSize);
    if (miniStreamSectors > 0) {
        entries[0].start = miniStreamStart;
        entries[0].size = uint64_t(miniSectors) * kMiniSectorSize;
        chains.emplace_back(miniStreamStart, miniStreamSectors);
    }
    nextSector += miniStreamSectors;
    // With no small streams the mini FAT start stays end-of-chain, and that value also goes into
    // the header.
    uint32_t miniFatStart = miniFat.empty() ? kEndOfChain : nextSector;
    uint32_t miniFatSectors = SectorsFor(uint64_t(miniFat.size()) * 4, kSectorSize);
    if (miniFatSectors > 0)
        chains.emplace_back(miniFatStart, miniFatSectors);
    nextSector += miniFatSectors;
    uint32_t directoryStart = nextSector;
    // There is always at least the Root Entry, so the directory takes at least one sector: for
    // example, 5 entries need 2 sectors.
    uint32_t directorySectors = SectorsFor(entries.size(), kEntriesPerSector);
    chains.emplace_back(directoryStart, directorySectors);
    nextSector += directorySectors;

    // The FAT covers every sector, its own and the DIFAT's included.
    uint32_t fatSectors = 0;
    uint32_t difatSectors = 0;
    // The FAT must also number its own sectors and the DIFAT's, so its size depends on itself, and
    // the loop repeats until nothing changes. For example, with 1000 other sectors the first pass
    // needs 8 FAT sectors, and 1008 sectors still need 8, so the loop stops.
    for (;;) {
        uint32_t total = nextSector + fatSectors + difatSectors;
        // FAT sectors beyond the 109 listed in the header are listed in DIFAT sectors, 127 to a
        // sector.
        uint32_t neededFat = SectorsFor(total, kIdsPerSector);
        uint32_t neededDifat =
            neededFat > kHeaderFatSlots ? SectorsFor(neededFat - kHeaderFatSlots, kIdsPerDifatSector) : 0;
        if (neededFat == fatSectors && neededDifat == difatSectors)
            break;
        fatSectors = neededFat;
        difatSectors = neededDifat;
    }
    // The FAT and then the DIFAT come last, after the directory.
    uint32_t fatStart = nextSector;
    uint32_t difatStart = fatStart + fatSectors;
    uint32_t totalSectors = difatStart + difatSectors;

    // --- The directory tree ----------------------------------------------------------
    std::vector<uint32_t> sorted(entries.size() - 1);
    // Every entry except the Root Entry is sorted into the tree, by slot index.
    std::iota(sorted.begin(), sorted.end(), 1u);
    std::sort(sorted.begin(), sorted.end(),
              [&](uint32_t a, uint32_t b) { return DirectoryLess(entries[a].name, entries[b].name); });
    // Finds the depth of the bottom level, the smallest d with 2^(d+1) - 1 >= n. For example, n =
    // 5 gives d = 2.
    int deepest = 0;
    while ((size_t(2) << deepest) - 1 < sorted.size())
        ++deepest;
    // A lone entry sits at depth 0. Passing -1 instead keeps it black rather than red.
    entries[0].child = BuildTree(entries, sorted, 0, sorted.size(), 0, deepest > 0 ? deepest : -1);

    // --- The tables -------------------------------------------------------------------
    std::vector<uint32_t> fat(size_t(fatSectors) * kIdsPerSector, kFreeSector);
    // Each chain is contiguous, so entry k points to k + 1 and the last entry ends the chain. FAT
    // slots beyond the last used sector stay free.
    for (auto [first, count] : chains)
        for (uint32_t i = 0; i < count; ++i)
            fat[first + i] = i + 1 < count ? first + i + 1 : kEndOfChain;
    for (uint32_t i = 0; i < fatSectors; ++i)
        fat[fatStart + i] = kFatSector;
    for (uint32_t i = 0; i < difatSectors; ++i)
        fat[difatStart + i] = kDifatSector;

    // The extra sector's worth of bytes is the 512-byte header that comes before sector 0.
    std::vector<uint8_t> file(size_t(kSectorSize) * (1 + totalSectors), 0);
    // Sector n starts at byte 512 * (n + 1), just after the header.
    auto sector = [&](uint32_t n) { return file.data() + kSectorSize * (size_t(n) + 1); };

    // --- Header -----------------------------------------------------------------------
    uint8_t* h = file.data();
    static constexpr uint8_t kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(h, kSignature, sizeof kSignature);
    Put16(h + 24, 0x003E); // minor version
    Put16(h + 26, 0x0003); // major version: 512-byte sectors
    Put16(h + 28, 0xFFFE); // little-endian
    Put16(h + 30, 9);      // sector size 2^9
    Put16(h + 32, 6);      // mini sector size 2^6
    Put32(h + 44, fatSectors);
    Put32(h + 48, directoryStart);
    Put32(h + 56, kMiniStreamCutoff);
    Put32(h + 60, miniFatStart);
    Put32(h + 64, miniFatSectors);
    Put32(h + 68, difatSectors > 0 ? difatStart : kEndOfChain);
    Put32(h + 72, difatSectors);
    // The header lists the first 109 FAT sectors and marks the slots it does not use as free.
    for (uint32_t i = 0; i < kHeaderFatSlots; ++i)
        Put32(h + 76 + 4 * i, i < fatSectors ? fatStart + i : kFreeSector);

    // --- Contents -----------------------------------------------------------------------
    for (size_t i = 0; i < streams.size(); ++i) {
        // Every chain is contiguous, so a whole stream is copied with one memcpy, either at its
        // first sector or at its mini sector's offset inside the mini stream.
        const Entry& entry = entries[i + 1];
        if (entry.size == 0)
            continue;
        uint8_t* at = entry.size >= kMiniStreamCutoff ? sector(entry.start)
                                                      : sector(miniStreamStart) + size_t(entry.start) * kMiniSectorSize;
        std::memcpy(at, streams[i].data.data(), streams[i].data.size());
    }
    for (size_t i = 0; i < miniFat.size(); ++i)
        Put32(sector(miniFatStart) + 4 * i, miniFat[i]);
    // Fills the rest of the last mini FAT sector with free markers.
    if (miniFatSectors > 0)
        for (size_t i = miniFat.size(); i < size_t(miniFatSectors) * kIdsPerSector; ++i)
            Put32(sector(miniFatStart) + 4 * i, kFreeSector);

    // Unused slots in the last directory sector also get no-sibling and no-child markers; all
    // their other bytes stay zero.
    for (size_t i = 0; i < size_t(directorySectors) * kEntriesPerSector; ++i) {
        uint8_t* d = sector(directoryStart) + 128 * i;
        Put32(d + 68, kNoStream);
        Put32(d + 72, kNoStream);
        Put32(d + 76, kNoStream);
        if (i >= entries.size())
            continue;
        const Entry& e = entries[i];
        for (size_t c = 0; c < e.name.size(); ++c)
            Put16(d + 2 * c, e.name[c]);
        // The name length is given in bytes and includes the terminating null: "Root Entry" has 10
        // units, so it gets 22. The null itself is already zero in the buffer.
        Put16(d + 64, static_cast<uint16_t>((e.name.size() + 1) * 2));
        d[66] = e.type;
        d[67] = e.color;
        Put32(d + 68, e.left);
        Put32(d + 72, e.right);
        Put32(d + 76, e.child);
        Put32(d + 116, e.start);
        Put32(d + 120, static_cast<uint32_t>(e.size));
    }

    // The fat vector fills exactly fatSectors sectors, and those sectors are contiguous, so it is
    // written straight through.
    for (size_t i = 0; i < fat.size(); ++i)
        Put32(sector(fatStart) + 4 * i, fat[i]);
    for (uint32_t d = 0; d < difatSectors; ++d) {
        uint8_t* at = sector(difatStart + d);
        for (uint32_t slot = 0; slot < kIdsPerDifatSector; ++slot) {
            // DIFAT sector d lists the FAT sectors from number 109 + 127 * d onward: d = 1 starts
            // at 236.
            uint32_t fatIndex = kHeaderFatSlots + d * kIdsPerDifatSector + slot;
            Put32(at + 4 * slot, fatIndex < fatSectors ? fatStart + fatIndex : kFreeSector);
        }
        // The last slot of each DIFAT sector chains to the next DIFAT sector, or ends the chain.
        Put32(at + 4 * kIdsPerDifatSector, d + 1 < difatSectors ? difatStart + d + 1 : kEndOfChain);
    }
    return file;
}

} // namespace office::engine
