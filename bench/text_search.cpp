// FindText, ReplaceSubtext and SplitText on a 10 MB GBK text, each against a plain
// byte search doing the same work over the same data, for an ASCII-only text and
// for a text that mixes ASCII and double-byte characters.
//
//   FindText        a sought text that occurs as a character only at the very end,
//                   so the whole text is searched; in the mixed text its two bytes
//                   also occur straddling two characters every few lines, which must
//                   be passed over. Reference: search from each byte-level hit on, up
//                   to the one at the end (a single search would stop at the first,
//                   wrong, hit).
//   ReplaceSubtext  every "\r\n" by "\n", default flags. Reference: a search loop that
//                   appends to a std::string reserved to the text's length.
//   SplitText       at "\r\n". Reference: a search loop that copies each piece into a
//                   block of its own (as the command's array owns its element texts).
//
// The plain search is memmem or std::string_view::find, whichever is faster on the
// case at hand. Several rounds, case and references alternating; medians of the
// thread's processor time. Targets:
// within 1.5x of the reference for ASCII-only text, within 3x for mixed text.

#include "BenchBasics.h"

#include "runtime/Gbk.h"
#include "runtime/commands/CoreCalls.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kTextBytes = 10 * 1024 * 1024;
constexpr int kRounds = 9;
constexpr double kAsciiTarget = 1.5;
constexpr double kMixedTarget = 3.0;

volatile size_t gSink; // keeps results observable

std::string AsciiText(std::mt19937& random) {
    static const char* const kWords[] = {"Delivered", "In transit", "Arrived at", "hub",     "Picked up",
                                         "courier",   "Beijing",    "Shanghai",   "sorting", "out for delivery"};
    std::string text;
    text.reserve(kTextBytes + 64);
    while (text.size() < kTextBytes) {
        text += "SF" + std::to_string(100000000000ull + random() % 899999999999ull) + " ";
        for (int i = 0; i < 3; ++i)
            text += std::string(kWords[random() % std::size(kWords)]) + " ";
        text += "2024-03-05 12:34:56\r\n";
    }
    return text + "#END#";
}

std::string MixedText(std::mt19937& random) {
    // "中文" is D6 D0 CE C4: the byte pair D0 CE ("形") straddles it.
    static const char* const kWords[] = {"快件", "已到达", "中文",   "中心",   "派送中", "已签收", "北京",
                                         "上海", "转运",   "营业点", "快递员", "【",     "】",     "，"};
    std::vector<std::string> words;
    for (const char* w : kWords)
        words.push_back(rt::Gbk(w));
    std::string text;
    text.reserve(kTextBytes + 64);
    while (text.size() < kTextBytes) {
        text += std::to_string(700000000000ull + random() % 99999999999ull) + " ";
        for (int i = 0; i < 6; ++i)
            text += words[random() % words.size()];
        text += " 2024-03-05 12:34:56 ";
        for (int i = 0; i < 3; ++i)
            text += words[random() % words.size()];
        text += "\r\n";
    }
    return text + rt::Gbk("形");
}

// --- Plain searches --------------------------------------------------------------------

using Search = size_t (*)(std::string_view text, size_t from, std::string_view needle);

size_t MemmemSearch(std::string_view text, size_t from, std::string_view needle) {
    const void* hit = ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text.data()) : std::string_view::npos;
}

size_t ViewSearch(std::string_view text, size_t from, std::string_view needle) { return text.find(needle, from); }

struct PlainSearch {
    const char* name;
    Search search;
};
constexpr PlainSearch kPlainSearches[] = {{"memmem", MemmemSearch}, {"string_view::find", ViewSearch}};

size_t PlainFindLast(Search search, std::string_view text, std::string_view needle) {
    size_t last = std::string_view::npos;
    for (size_t q = search(text, 0, needle); q != std::string_view::npos; q = search(text, q + 1, needle))
        last = q;
    return last;
}

std::string PlainReplace(Search search, std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    for (size_t q = search(text, 0, from); q != std::string_view::npos; q = search(text, at, from)) {
        out.append(text.substr(at, q - at)).append(to);
        at = q + from.size();
    }
    return out.append(text.substr(at));
}

std::vector<char*> PlainSplit(Search search, std::string_view text, std::string_view separator) {
    std::vector<char*> pieces;
    auto keep = [&](size_t from, size_t n) {
        auto* piece = static_cast<char*>(std::malloc(n + 1));
        std::memcpy(piece, text.data() + from, n);
        piece[n] = '\0';
        pieces.push_back(piece);
    };
    size_t at = 0;
    for (size_t q = search(text, 0, separator); q != std::string_view::npos; q = search(text, at, separator)) {
        keep(at, q - at);
        at = q + separator.size();
    }
    if (at < text.size())
        keep(at, text.size() - at);
    return pieces;
}

// --- Measuring -------------------------------------------------------------------------

// The thread's own processor time: the machines running this are shared, and time spent
// waiting for a core says nothing about the code.
double ThreadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Seconds(const std::function<void()>& work) {
    double start = ThreadSeconds();
    work();
    return ThreadSeconds() - start;
}

using bench::Median;

struct Comparison {
    std::string name;
    double caseSeconds, referenceSeconds;
    const char* referenceName;
    double target;
    double ratio() const { return caseSeconds / referenceSeconds; }
};

// `reference(search)` runs the plain version with one of the plain searches.
Comparison Compare(const std::string& name, double target, const std::function<void()>& measured,
                   const std::function<void(Search)>& reference) {
    std::vector<double> caseTimes;
    std::vector<std::vector<double>> referenceTimes(std::size(kPlainSearches));
    for (int round = 0; round < kRounds; ++round) {
        caseTimes.push_back(Seconds(measured));
        for (size_t s = 0; s < std::size(kPlainSearches); ++s)
            referenceTimes[s].push_back(Seconds([&] { reference(kPlainSearches[s].search); }));
    }
    Comparison c{name, Median(caseTimes), 0, nullptr, target};
    for (size_t s = 0; s < std::size(kPlainSearches); ++s) {
        double t = Median(referenceTimes[s]);
        if (!c.referenceName || t < c.referenceSeconds) {
            c.referenceSeconds = t;
            c.referenceName = kPlainSearches[s].name;
        }
    }
    return c;
}

void FreeAll(const std::vector<char*>& pieces) {
    for (char* p : pieces)
        std::free(p);
}

std::vector<Comparison> Measure(const std::string& label, const std::string& text, const std::string& needle,
                                double target) {
    // The commands must agree with the plain versions on their results, or the figures mean nothing.
    int32_t found = rt::call::FindText(text, needle);
    auto pieces = PlainSplit(MemmemSearch, text, "\r\n");
    bool agree = found > 0 && static_cast<size_t>(found - 1) == text.size() - needle.size() &&
                 rt::call::SplitText(text, "\r\n").size() == static_cast<int64_t>(pieces.size()) &&
                 rt::call::ReplaceSubtext(text, "\r\n", "\n").view() == PlainReplace(MemmemSearch, text, "\r\n", "\n");
    FreeAll(pieces);
    if (!agree) {
        std::fprintf(stderr, "%s: the commands disagree with the plain versions\n", label.c_str());
        std::exit(1);
    }
    size_t hits = 0;
    for (size_t q = text.find(needle); q != std::string::npos; q = text.find(needle, q + 1))
        ++hits;
    std::printf("%s: %zu byte-level hits of the sought text, the last one the real one\n", label.c_str(), hits);

    std::vector<Comparison> out;
    out.push_back(Compare(
        label + " FindText", target, [&] { gSink = static_cast<size_t>(rt::call::FindText(text, needle)); },
        [&](Search search) { gSink = PlainFindLast(search, text, needle); }));
    out.push_back(Compare(
        label + " ReplaceSubtext", target,
        [&] { gSink = static_cast<size_t>(rt::call::ReplaceSubtext(text, "\r\n", "\n").c_str()[0]); },
        [&](Search search) { gSink = PlainReplace(search, text, "\r\n", "\n").size(); }));
    out.push_back(Compare(
        label + " SplitText", target, [&] { gSink = static_cast<size_t>(rt::call::SplitText(text, "\r\n").size()); },
        [&](Search search) {
            auto plain = PlainSplit(search, text, "\r\n");
            gSink = plain.size();
            FreeAll(plain);
        }));
    return out;
}

} // namespace

int main() {
    std::mt19937 random(7);
    std::string ascii = AsciiText(random);
    std::string mixed = MixedText(random);
    auto highBytes = std::count_if(mixed.begin(), mixed.end(), [](char c) { return (c & 0x80) != 0; });
    std::printf("texts: ascii %.1f MB, mixed %.1f MB (%.0f%% of its bytes in double-byte characters)\n",
                ascii.size() / 1048576.0, mixed.size() / 1048576.0, 100.0 * highBytes / mixed.size());

    std::vector<Comparison> all = Measure("ascii", ascii, "#END#", kAsciiTarget);
    auto more = Measure("mixed", mixed, rt::Gbk("形"), kMixedTarget);
    all.insert(all.end(), more.begin(), more.end());

    const Comparison* worst = &all.front();
    for (const Comparison& c : all) {
        std::printf("%-22s %8.2f ms vs %-17s %8.2f ms  ratio %.2f (target %.1f)\n", c.name.c_str(), c.caseSeconds * 1e3,
                    c.referenceName, c.referenceSeconds * 1e3, c.ratio(), c.target);
        if (c.ratio() / c.target > worst->ratio() / worst->target)
            worst = &c;
    }
    std::printf("worst against its target: %s\n", worst->name.c_str());
    std::printf("text_search: ratio %.2f (target %.1f)\n", worst->ratio(), worst->target);
    return 0;
}
