#pragma once

// The courier-tracking service the tool talks to: PARCEL_SERVICE ("host" or
// "host:port", plain HTTP), or the bundled stand-in on loopback when unset.

#include "runtime/files/Status.h"

#include <string>
#include <string_view>

namespace app {

constexpr std::string_view kServiceVariable = "PARCEL_SERVICE";
constexpr std::string_view kDefaultServiceAddress = "127.0.0.1:7878";

// A validated "host[:port]" or "[IPv6]:port", or the reason (in Chinese: it is shown in
// the caption). Anything that could change the path
// or the authority of a request (slashes, '@', spaces...) is refused.
// The reason starts with `lead`, which names the setting.
rt::Result<std::string> ParseServiceAddress(std::string_view text, std::string_view lead = "PARCEL_SERVICE 设置无效");

// The address from the environment (or the default), or the reason it is invalid.
rt::Result<std::string> ServiceAddressFromEnvironment();

} // namespace app
