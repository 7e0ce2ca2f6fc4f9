/*
 * Tests the runtime's directory search. A first FindFileNext call takes a GBK pattern and opens a
 * search in the handle; later calls pass an empty pattern to continue it, and each name comes back
 * in memory freed with FreeMemory. The fixture fills a scratch directory so that matching, masks
 * and the files-only flag can be told apart. Its files differ in case, and include a bracketed
 * name, a dot-leading name and a GBK name, plus a directory named like a file.
 */
#include "ScratchDirectory.h"
#include "runtime/Gates.h"
#include "runtime/Gbk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace rt {
namespace {

// Attribute bits for the mask argument; with mask 0, hidden entries and directories stay out.
constexpr int32_t kHidden = 0x02;
constexpr int32_t kDirectory = 0x10;

// Every name the search reports, in UTF-8 and sorted; the handle must end at 0.
std::vector<std::string> FindAll(const std::string& patternGbk, int32_t mask, bool filesOnly) {
    std::vector<std::string> names;
    intptr_t handle = 0;
    // The loop stops at the first null result, and by then the search must have reset the handle
    // to 0. The names are sorted so results compare regardless of directory order.
    for (char* name = FindFileNext(patternGbk.c_str(), mask, filesOnly, &handle); name;
         name = FindFileNext("", mask, filesOnly, &handle)) {
        names.push_back(GbkToUtf8(name));
        FreeMemory(name);
    }
    EXPECT_EQ(handle, 0);
    std::sort(names.begin(), names.end());
    return names;
}

class FindFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        // ".hidden.txt" appears only with kHidden, so a leading dot counts as hidden.
        for (const char* name : {"a.txt", "B.TXT", "c.log", "README", "[x].txt", ".hidden.txt", "记录.txt"})
            dir.Write(name, "");
        // A directory whose name matches *.txt, used by the mask and filesOnly checks.
        std::filesystem::create_directory(dir.Path("sub.txt"));
    }
    ScratchDirectory dir;
};

TEST_F(FindFile, MatchesWildcardsWithoutRegardToCase) {
    using V = std::vector<std::string>;
    // B.TXT matches *.txt regardless of case.
    EXPECT_EQ(FindAll(dir.GbkPath("*.txt"), 0, false), (V{"B.TXT", "[x].txt", "a.txt", "记录.txt"}));
    EXPECT_EQ(FindAll(dir.GbkPath("?.LOG"), 0, false), (V{"c.log"}));
    // "*.*" also matches README, which has no dot.
    EXPECT_EQ(FindAll(dir.GbkPath("*.*"), 0, true), (V{"B.TXT", "README", "[x].txt", "a.txt", "c.log", "记录.txt"}));
    EXPECT_EQ(FindAll(dir.GbkPath("[x].txt"), 0, false), (V{"[x].txt"})) << "brackets are plain characters";
    EXPECT_EQ(FindAll(dir.GbkPath("记*"), 0, false), (V{"记录.txt"}));
}

TEST_F(FindFile, AttributeMaskAddsDirectoriesAndHiddenEntries) {
    using V = std::vector<std::string>;
    EXPECT_EQ(FindAll(dir.GbkPath("*.txt"), kDirectory, false),
              (V{"B.TXT", "[x].txt", "a.txt", "sub.txt", "记录.txt"}));
    // filesOnly drops the directory even when the mask asks for it.
    EXPECT_EQ(FindAll(dir.GbkPath("*.txt"), kDirectory, true), (V{"B.TXT", "[x].txt", "a.txt", "记录.txt"}));
    EXPECT_EQ(FindAll(dir.GbkPath("*.txt"), kHidden, false),
              (V{".hidden.txt", "B.TXT", "[x].txt", "a.txt", "记录.txt"}));
}

TEST_F(FindFile, NothingFoundLeavesNoHandle) {
    EXPECT_TRUE(FindAll(dir.GbkPath("*.none"), 0, false).empty());
    // A missing directory ends the same way as no match, with no handle left.
    EXPECT_TRUE(FindAll(dir.GbkPath("missing/*"), 0, false).empty());
    intptr_t handle = 0;
    EXPECT_EQ(FindFileNext("", 0, false, &handle), nullptr) << "continuing without a search";
    EXPECT_EQ(handle, 0);
}

TEST_F(FindFile, NewPatternReplacesAndCloseEndsASearch) {
    intptr_t handle = 0;
    std::string pattern = dir.GbkPath("*.txt");
    char* first = FindFileNext(pattern.c_str(), 0, false, &handle);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(handle, 0);
    FreeMemory(first);
    std::string logs = dir.GbkPath("*.log");
    // A new pattern given with a live handle starts a fresh search instead of continuing *.txt.
    char* log = FindFileNext(logs.c_str(), 0, false, &handle);
    ASSERT_NE(log, nullptr);
    EXPECT_STREQ(log, "c.log");
    FreeMemory(log);
    FindFileClose(handle);
    // Closing handle 0 is ignored.
    FindFileClose(0);
}

} // namespace
} // namespace rt
