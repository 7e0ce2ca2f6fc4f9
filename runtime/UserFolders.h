#pragma once

// The user's own folders, from the platform's standard locations, for files the tool
// writes where the user can always write.

#include <string>

namespace rt {

// The user's documents folder (UTF-8), created when missing; empty when the platform names
// none or it cannot be created.
std::string UserDocumentsFolder();

} // namespace rt
