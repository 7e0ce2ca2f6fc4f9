#pragma once

// The text form of scalar values, shared by ToText and FileWriteLines.

#include "runtime/Value.h"

#include <string>

namespace rt::core {

// Appends the GBK text of an integer, short, byte, 64-bit integer, single, double,
// boolean or date-time; answers false (appending nothing) for any other type.
bool AppendScalarText(const Triplet& value, std::string& out);

// A date-time (days since 30 December 1899, the fraction the time of day) as
// "%d年%d月%d日" and the time down to its last non-zero part; empty when out of range.
std::string DateTimeText(double value);

} // namespace rt::core
