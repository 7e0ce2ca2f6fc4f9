#include "HeadlessFixture.h"

#include "support/TrackingSim.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace app_testing {

std::vector<std::string> OutputLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void HeadlessFixture::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "parcelq-headless-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = std::filesystem::path(pattern) / "files";
    config_ = std::filesystem::path(pattern) / "config";
    std::filesystem::create_directories(folder_);
    std::filesystem::create_directories(config_ / "parcelq");
    StoreSettings("rate=0\n");
}

void HeadlessFixture::TearDown() {
    std::error_code ec;
    std::filesystem::remove_all(folder_.parent_path(), ec);
}

std::string HeadlessFixture::Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return Path(name);
}

void HeadlessFixture::StoreSettings(const std::string& lines) {
    std::ofstream(config_ / "parcelq" / "parcelq.ini", std::ios::binary) << "[General]\n" << lines;
}

testing_support::ProgramOutcome HeadlessFixture::Run(const std::vector<std::string>& arguments,
                                                     const std::string& service, testing_support::ProgramRun run,
                                                     const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::pair<std::string, std::string>> environment = {
        {"QT_QPA_PLATFORM", "offscreen"},
        {"XDG_CONFIG_HOME", config_.string()},
        {"XDG_DATA_HOME", (folder_.parent_path() / "data").string()},
        {"PARCELQ_NOW", testing_support::kStandInNow}};
    if (service.empty())
        run.unset.push_back("PARCEL_SERVICE");
    else
        environment.emplace_back("PARCEL_SERVICE", service);
    environment.insert(environment.end(), extra.begin(), extra.end());
    return testing_support::RunProgram(testing_support::ProgramDirectory() + "/parcelq", arguments, environment, run);
}

} // namespace app_testing
