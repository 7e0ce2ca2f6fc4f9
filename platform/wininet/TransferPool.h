#pragma once

// Reusable libcurl transfers. A transfer is an easy handle driven by its own multi
// handle, so a request can be run on demand by the thread that reads it and woken
// from another thread when its handle is closed. Both are attached to the module's
// share; creating them is costly next to a loopback request, so finished ones are
// kept for the next request.
//
// libcurl keeps a handle's cookie engine switched on once enabled, so transfers that
// take part in the cookie store and transfers that must not (INTERNET_FLAG_NO_COOKIES)
// are pooled apart. Handles are not reset between requests (a reset drops libcurl's
// list of cookie files without freeing it); each request sets every option it uses.

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <vector>

namespace wininet {

class Transfer {
public:
    Transfer(CURLSH* share, bool cookies);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    bool valid() const { return easy_ && multi_; }
    bool cookies() const { return cookies_; }
    CURL* easy() const { return easy_; }
    CURLM* multi() const { return multi_; }

    // Adds the easy handle to its multi handle (the transfer starts on the next drive).
    bool Start();
    // Takes the easy handle out of the multi handle; an unfinished transfer is abandoned
    // and its connection closed.
    void Stop();

private:
    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    bool cookies_ = false;
    bool started_ = false;
};

class TransferPool {
public:
    explicit TransferPool(CURLSH* share) : share_(share) {}

    // A stopped transfer in the given cookie mode, or null when libcurl cannot make one.
    std::unique_ptr<Transfer> Acquire(bool cookies);
    // Takes a transfer back for later requests.
    void Release(std::unique_ptr<Transfer> transfer);

private:
    static constexpr size_t kMaxIdle = 16;

    CURLSH* share_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Transfer>> idle_[2];
};

} // namespace wininet
