#pragma once

// From the texts given to HttpOpenRequestA and HttpSendRequestA to what libcurl sends.

#include "WinInet.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wininet {

// The lines of a header block separated by CRLF (a bare LF is taken as a line end too);
// empty lines are dropped. Null when a line is not a "Name: value" header.
std::optional<std::vector<std::string>> SplitHeaderBlock(std::string_view block);

// Whether one of the header lines has the given name (compared without case).
bool HasHeader(const std::vector<std::string>& lines, std::string_view name);

// The lines as libcurl takes them: a header with an empty value is written "Name;",
// which libcurl sends as "Name:" (a bare "Name:" would only remove its own header).
std::vector<std::string> ToCurlHeaderLines(const std::vector<std::string>& lines);

// The request target as sent: the object name as given, except that bytes which cannot
// stand in a request line (controls, space, bytes from 0x7F, and "#", which would end
// the URL) are written as %XX escapes.
std::string RequestTarget(std::string_view objectName);

// Whether a server name can be used as a URL host: a DNS name or IPv4 address, or an
// IPv6 literal (with or without brackets).
bool IsValidHostName(std::string_view host);

// The full URL of a request; the port is left out when it is the scheme's default.
std::string RequestUrl(bool secure, std::string_view host, INTERNET_PORT port, std::string_view target);

} // namespace wininet
