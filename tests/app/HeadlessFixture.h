#pragma once

// What the tests of the headless mode share: a folder of their own for the files they
// write, a configuration and a data folder (the history's) of their own beside it (no rate ceiling to wait for unless
// a test stores other settings), and runs of the real program.

#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace app_testing {

// The lines of a program's output, without their line breaks.
std::vector<std::string> OutputLines(const std::string& text);

class HeadlessFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes);
    // Replaces the stored settings with these "key=value" lines.
    void StoreSettings(const std::string& lines);

    // Runs parcelq with the arguments against the service (none: PARCEL_SERVICE unset), with
    // the test's configuration folder and, after them, the extra environment variables.
    testing_support::ProgramOutcome Run(const std::vector<std::string>& arguments, const std::string& service,
                                        testing_support::ProgramRun run = {},
                                        const std::vector<std::pair<std::string, std::string>>& extra = {});

    std::filesystem::path folder_; // the test's files
    std::filesystem::path config_; // XDG_CONFIG_HOME of the runs; settings in config_/parcelq
};

} // namespace app_testing
