#pragma once

// Splitting a request URL into the host, port and path that the connection and the
// request are opened with. Only "http://" and "https://" URLs are understood; a text
// without a scheme is taken as a plain HTTP host and path.

#include "runtime/Memory.h"
#include "runtime/commands/CoreCalls.h"

#include <cstdint>

namespace app {

struct UrlSplit {
    rt::Text host;         // lower-cased, without the port
    rt::Text hostWithPort; // lower-cased
    int32_t port = 0;
    rt::Text path;
};

// The host, port and path of a URL at once, as UrlHost, UrlPort and UrlPath answer them.
UrlSplit SplitUrl(const rt::call::TextArg& url);

// The host, lower-cased, without the port unless `keepPort`.
rt::Text UrlHost(const rt::call::TextArg& url, bool keepPort = false);

// The explicit port (the leading number after the host's last ":", 0 when there is none),
// otherwise 443 for "https" URLs and 80 for the rest.
int32_t UrlPort(const rt::call::TextArg& url);

// From the first "/" after the host to the end, query and fragment included; "/" when there is none.
rt::Text UrlPath(const rt::call::TextArg& url);

} // namespace app
