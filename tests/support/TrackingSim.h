#pragma once

// Runs the stand-in tracking service (tracking-sim from the program directory) on a
// free loopback port for the life of the object.

#include "testbed/StandInService.h"

#include <cstddef>
#include <string>
#include <vector>

namespace testing_support {

// The directory of the running executable, without a trailing separator.
std::string ProgramDirectory();

// A moment (China time, as the service writes its times) just after the stand-in's newest
// trace entries, which are fixed at 2026-12-01 08:MM: the tool under test takes it as now
// (PARCELQ_NOW), so that no trace of the stand-in has stalled, whatever the date.
inline constexpr char kStandInNow[] = "2026-12-01 12:00:00";

// How many requests a stand-in started with "--log FILE" has logged so far (one line each).
size_t LoggedRequests(const std::string& log);

class TrackingSim : public testbed::StandInService {
public:
    // The program is tracking-sim beside the test unless another path is given.
    explicit TrackingSim(const std::vector<std::string>& extraArguments = {}, const std::string& program = {});
};

} // namespace testing_support
