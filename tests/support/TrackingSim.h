#pragma once

// Runs the stand-in tracking service (tracking-sim from the program directory) on a
// free loopback port for the life of the object.

#include "testbed/StandInService.h"

#include <string>
#include <vector>

namespace testing_support {

// The directory of the running executable, without a trailing separator.
std::string ProgramDirectory();

class TrackingSim : public testbed::StandInService {
public:
    // The program is tracking-sim beside the test unless another path is given.
    explicit TrackingSim(const std::vector<std::string>& extraArguments = {}, const std::string& program = {});
};

} // namespace testing_support
