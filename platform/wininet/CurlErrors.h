#pragma once

// The thread's last error for a failed libcurl transfer.

#include "WinInet.h"

#include <curl/curl.h>

namespace wininet {

DWORD WinInetErrorFor(CURLcode code);

} // namespace wininet
