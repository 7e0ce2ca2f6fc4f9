#pragma once

// Percent-encoding of values put into a request URL: every byte outside the
// unreserved set (letters, digits, "-", ".", "_", "~") becomes %XX, so a value can
// never add parameters or change the path the service sees. Plain alphanumeric
// values pass unchanged.

#include <string>
#include <string_view>

namespace app {

std::string EscapeUrlValue(std::string_view bytes);

} // namespace app
