#pragma once

// Paths named on the command line. The runtime makes the program folder current, so a
// relative path is made absolute first, against the folder the program was started in.
// Paths reach the rest of the tool as UTF-8 (the runtime keeps them as GB18030), so a name
// whose bytes are not UTF-8 cannot be carried unchanged: it is refused rather than turned
// into the name of another file.

#include "runtime/files/Status.h"

#include <string>

namespace app {

// The absolute form of a path given on the command line, or the reason it has none: it is
// empty, not UTF-8, or relative to a working folder that no longer exists.
rt::Result<std::string> AbsoluteCommandLinePath(const std::string& given);

} // namespace app
