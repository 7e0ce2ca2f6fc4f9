#include "TransferPool.h"

namespace wininet {

namespace {

// Larger than libcurl's default, so a big body passes in fewer drives.
constexpr long kReceiveBufferSize = 64 * 1024;
// Connections the shared cache keeps, in use or idle. libcurl's default is four per easy
// handle of the multi handle, and each multi handle here has one: with more than four
// requests in flight, every finished one closed a connection and the next opened a new
// one. Well above the most requests a program runs at once.
constexpr long kConnectionsKept = 64;

} // namespace

Transfer::Transfer(CURLSH* share, bool cookies)
    : easy_(curl_easy_init()), multi_(curl_multi_init()), cookies_(cookies) {
    if (!valid())
        return;
    curl_easy_setopt(easy_, CURLOPT_SHARE, share);
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, kConnectionsKept);
    // Set once for the handle's life: libcurl refuses a new size while the handle still
    // holds the buffer of an earlier transfer (one that failed keeps it), which would fail
    // every later request on the handle as an internal error.
    curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    // An empty cookie file switches the cookie engine on with the shared store and nothing to load.
    if (cookies_)
        curl_easy_setopt(easy_, CURLOPT_COOKIEFILE, "");
}

Transfer::~Transfer() {
    Stop();
    if (easy_)
        curl_easy_cleanup(easy_);
    if (multi_)
        curl_multi_cleanup(multi_);
}

bool Transfer::Start() {
    Stop();
    started_ = curl_multi_add_handle(multi_, easy_) == CURLM_OK;
    return started_;
}

void Transfer::Stop() {
    if (started_)
        curl_multi_remove_handle(multi_, easy_);
    started_ = false;
}

std::unique_ptr<Transfer> TransferPool::Acquire(bool cookies) {
    {
        std::lock_guard lock(mutex_);
        auto& idle = idle_[cookies ? 1 : 0];
        if (!idle.empty()) {
            auto transfer = std::move(idle.back());
            idle.pop_back();
            return transfer;
        }
    }
    auto transfer = std::make_unique<Transfer>(share_, cookies);
    return transfer->valid() ? std::move(transfer) : nullptr;
}

void TransferPool::Release(std::unique_ptr<Transfer> transfer) {
    if (!transfer)
        return;
    transfer->Stop();
    std::lock_guard lock(mutex_);
    auto& idle = idle_[transfer->cookies() ? 1 : 0];
    if (idle.size() < kMaxIdle)
        idle.push_back(std::move(transfer));
}

} // namespace wininet
