/*
 * Checks ParseRange on A1 references: single cells, ranges with corners in either order, $
 * anchors, whole columns and rows, and the sheet's last cell. It also checks a list of texts that
 * must be rejected with a message that quotes the text. CellName and ColumnName are checked by
 * sending their names back through ParseRange.
 */
#include "office/engine/CellRef.h"

#include <gtest/gtest.h>

namespace office::engine {
namespace {

// One accepted text and the range it must give. Corners are zero-based {row, column}, the first
// top-left and the second bottom-right, so "d3" gives row 2, column 3.
struct GoodRange {
    const char* text;
    RangeRef expected;
};

TEST(ParseRange, AcceptsA1Notation) {
    const GoodRange cases[] = {
        {"A1", {{0, 0}, {0, 0}}},
        {"a1", {{0, 0}, {0, 0}}},
        {"d3", {{2, 3}, {2, 3}}},
        {"A1:D3", {{0, 0}, {2, 3}}},
        {"b2:a1", {{0, 0}, {1, 1}}}, // corners in any order
        {"$C$5", {{4, 2}, {4, 2}}},
        {"$a1:B$2", {{0, 0}, {1, 1}}},
        {"Z1", {{0, 25}, {0, 25}}},
        {"aa10", {{9, 26}, {9, 26}}},
        {"XFD1048576", {{1048575, 16383}, {1048575, 16383}}},
        {"B:C", {{0, 1}, {kMaxRows - 1, 2}}},
        {"3:4", {{2, 0}, {3, kMaxColumns - 1}}},
    };
    for (const GoodRange& c : cases) {
        auto parsed = ParseRange(c.text);
        ASSERT_TRUE(parsed) << c.text << ": " << parsed.message();
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(ParseRange, RejectsWhatIsNotA1Notation) {
    const char* cases[] = {
        "",         "A",   "1",   "A0",        "A01",  "XFE1", "AAAA1",     "A1048577", "A1:",  ":A1",
        "A1:B2:C3", "1A",  "A-1", "A 1",       " A1",  "A1 ",  "A1B",       "$$A1",     "A$$1", "A$",
        "A1:B",     "A:1", "Ä1",  "Sheet1!A1", "R1C1", "A1.5", "A99999999", "A1:XFE2",
    };
    for (const char* text : cases) {
        auto parsed = ParseRange(text);
        ASSERT_FALSE(parsed) << '"' << text << "\" was accepted";
        // Each rejection message must contain the rejected text, so a caller can tell which input
        // failed.
        EXPECT_NE(parsed.message().find(text), std::string::npos) << parsed.message();
    }
}

TEST(CellName, RoundTripsThroughParse) {
    // These columns sit on both sides of each change in letter count: 25/26 are Z/AA, 701/702 are
    // the last two-letter and first three-letter names, and 16383 is XFD. Row 41 appears as 42 in
    // the name.
    for (uint32_t col : {0u, 25u, 26u, 51u, 52u, 701u, 702u, 16383u}) {
        std::string name = CellName({41, col});
        auto parsed = ParseRange(name);
        ASSERT_TRUE(parsed) << name;
        EXPECT_EQ(parsed->first, (CellRef{41, col})) << name;
    }
    EXPECT_EQ(ColumnName(0), "A");
    EXPECT_EQ(ColumnName(26), "AA");
    EXPECT_EQ(ColumnName(16383), "XFD");
}

} // namespace
} // namespace office::engine
