/*
 * Initialises libcurl and one share whose connection, DNS, cookie and TLS-session caches are each
 * guarded by their own mutex, found through the object libcurl hands to Lock and Unlock.
 */
#include "CurlShare.h"

namespace wininet {

CurlShare::CurlShare() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    share_ = curl_share_init();
    // When no share can be made, share_ stays null and get() answers null.
    if (!share_)
        return;
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CurlShare::Lock);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CurlShare::Unlock);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    for (curl_lock_data data :
         {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_COOKIE, CURL_LOCK_DATA_SSL_SESSION})
        curl_share_setopt(share_, CURLSHOPT_SHARE, data);
}

CurlShare::~CurlShare() {
    if (share_)
        curl_share_cleanup(share_);
    curl_global_cleanup();
}

void CurlShare::Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    // Shared access also takes the mutex exclusively.
    static_cast<CurlShare*>(self)->locks_[static_cast<size_t>(data)].lock();
}

void CurlShare::Unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<CurlShare*>(self)->locks_[static_cast<size_t>(data)].unlock();
}

} // namespace wininet
