// The command line: what it asks for, and files named on it loading as a drop of them does.

#include "ToolFixture.h"

#include "app/CommandLine.h"
#include "app/Program.h"
#include "app/batch/BatchQuery.h"
#include "app/batch/ListLoading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app_testing {
namespace {

app::Options Parse(std::vector<std::string> arguments) {
    // argv[0] is the program name, as on a real start; argv points into the strings of the
    // by-value vector, which outlive the ParseOptions call.
    arguments.insert(arguments.begin(), "parcelq");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    return app::ParseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(ProgramOptions, FilesVersionAndTheirConflicts) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> files;
        bool version;
        bool refused;
    };
    // "--" ends the options, so later dash items, even "--version", are file names. "--batch"
    // mixed with files is refused, and so is an unknown option.
    const Case cases[] = {
        {{"a.txt", "单号.xlsx"}, {"a.txt", "单号.xlsx"}, false, false},
        {{"--", "-dash.txt", "--version"}, {"-dash.txt", "--version"}, false, false},
        {{"--version"}, {}, true, false},
        {{"a.txt", "--batch", "b.txt"}, {"a.txt"}, false, true},
        {{"-x"}, {}, false, true},
    };
    for (const Case& c : cases) {
        app::Options options = Parse(c.arguments);
        const std::string name = c.arguments.front();
        // A case counts as refused exactly when error is non-empty; refused cases skip the file
        // and version checks.
        EXPECT_EQ(!options.error.empty(), c.refused) << name << ": " << options.error;
        if (c.refused)
            continue;
        EXPECT_EQ(options.files, c.files) << name;
        EXPECT_EQ(options.version, c.version) << name;
    }
    EXPECT_EQ(app::VersionText(), std::string("parcelq ") + PARCEL_VERSION + "\n");
}

class ProgramFiles : public ToolFixture {};

TEST_F(ProgramFiles, FilesNamedOnTheCommandLineFillTheList) {
    app::LoadNamedFiles({WriteFile("单号.txt", "A1\r\nA2\r\n")});
    ASSERT_EQ(RowCount(), 2);
    EXPECT_EQ(CellUtf8(1, 1), "A2");
    // A second load replaces the list rather than appending to it: two rows remain, starting at
    // B1, and several files fill it in the order given.
    app::LoadNamedFiles({WriteFile("一.txt", "B1\r\n"), WriteFile("二.txt", "B2\r\n")});
    ASSERT_EQ(RowCount(), 2);
    EXPECT_EQ(CellUtf8(0, 1), "B1");
    EXPECT_EQ(CellUtf8(1, 1), "B2");
}

// File names reach the loader as a list: a line break inside a name does not split it.
TEST_F(ProgramFiles, AFileNameHoldingALineBreakLoadsAsOneFile) {
    for (const char* name : {"一\r\n二.txt", "三\n四.txt", "五\r六.txt"}) {
        // Emptying the list first makes each name's row count start from zero.
        app::ReplaceNumbers({});
        app::LoadNamedFiles({WriteFile(name, "C1\r\nC2\r\n")});
        ASSERT_EQ(RowCount(), 2) << CaptionUtf8();
        EXPECT_EQ(CellUtf8(1, 1), "C2");
    }
}

} // namespace
} // namespace app_testing
