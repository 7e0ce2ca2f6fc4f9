#pragma once

// The proxy of an internet session, read from the texts given to InternetOpenA.
//
// The proxy text is a list separated by spaces or semicolons. An entry
// "scheme=server" names the proxy for one scheme ("http=host:port"); an entry
// without "=" is the proxy for every scheme. The bypass text lists host names
// (with "*" wildcards) that are reached directly; "<local>" stands for every
// name without a dot.

#include <string>
#include <string_view>
#include <vector>

namespace wininet {

struct ProxySettings {
    std::string http;  // "host:port" for http requests, empty for none
    std::string https; // "host:port" for https requests, empty for none
    std::string anyScheme;
    std::vector<std::string> bypass; // lower-cased patterns
    bool bypassLocal = false;

    bool empty() const { return http.empty() && https.empty() && anyScheme.empty(); }
};

ProxySettings ParseProxySettings(std::string_view proxies, std::string_view bypass);

// The proxy URL ("http://host:port") for a request to `host`, or empty for a direct connection.
std::string ProxyUrlFor(const ProxySettings& settings, bool secure, std::string_view host);

} // namespace wininet
