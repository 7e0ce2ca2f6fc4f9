#include "TrackingSim.h"

#include <unistd.h>

#include <climits>
#include <fstream>

namespace testing_support {

std::string ProgramDirectory() {
    char path[PATH_MAX];
    // readlink writes no terminating NUL, so the string is built from the returned length, and one
    // byte is kept spare; a failed read falls back to the current directory.
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    std::string file(path, static_cast<size_t>(length));
    return file.substr(0, file.rfind('/'));
}

TrackingSim::TrackingSim(const std::vector<std::string>& extraArguments, const std::string& program)
    : StandInService(program.empty() ? ProgramDirectory() + "/tracking-sim" : program, extraArguments) {}

size_t LoggedRequests(const std::string& log) {
    std::ifstream in(log);
    size_t lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

} // namespace testing_support
