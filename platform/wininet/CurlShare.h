#pragma once

// The process-wide libcurl state: library initialisation and one share that every
// transfer of the module uses, so that finished connections are kept alive and reused
// across internet and connection handles, and cookies live in one process-wide store
// (used only by requests that allow cookies, see TransferPool).

#include <curl/curl.h>

#include <array>
#include <mutex>

namespace wininet {

class CurlShare {
public:
    CurlShare();
    ~CurlShare();
    CurlShare(const CurlShare&) = delete;
    CurlShare& operator=(const CurlShare&) = delete;

    CURLSH* get() const { return share_; }

private:
    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
    static void Unlock(CURL*, curl_lock_data data, void* self);

    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
    CURLSH* share_ = nullptr;
};

} // namespace wininet
