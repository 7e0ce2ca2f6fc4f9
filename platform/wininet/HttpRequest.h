#pragma once

// An HTTP request handle and its transfer.
//
// HttpSendRequestA starts the transfer and drives it on the calling thread until the
// final response's headers are in (redirects that are followed and interim 1xx
// responses pass by). InternetReadFile drives it on until body bytes are buffered or
// it has ended, and hands out what is there; past kHeldBodyLimit bytes not yet read the
// transfer pauses, so the body streams through a small buffer whatever its size. Only
// a close may come from another thread: it raises
// the cancel flag and wakes the multi handle, so a drive blocked on the network
// returns at once.

#include "InternetObject.h"
#include "TransferPool.h"

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace wininet {

struct RequestSettings {
    std::string verb;    // "GET" when none was given
    std::string target;  // the request target as sent
    bool http10 = false; // "HTTP/1.0" was asked for
    std::string referrer;
    std::string acceptTypes; // ", "-joined, empty for none
    DWORD flags = 0;
};

class HttpRequest final : public InternetObject {
public:
    static constexpr ObjectKind kKind = ObjectKind::Request;

    HttpRequest(std::shared_ptr<const InternetConnection> connection, RequestSettings settings, TransferPool& pool,
                std::unique_ptr<Transfer> transfer);
    ~HttpRequest() override;

    BOOL Send(std::string_view headerBlock, std::string_view body);
    BOOL Read(void* buffer, DWORD size, DWORD& bytesRead);
    BOOL QueryInfo(DWORD level, void* buffer, DWORD& length);
    void Cancel() override;

private:
    using Readiness = bool (HttpRequest::*)() const;

    bool HeadersReady() const { return headersFinal_ || done_; }
    bool BodyReady() const { return readOffset_ < received_.size() || done_; }

    DWORD Configure(const std::vector<std::string>& headerLines);
    // Drives the transfer until `ready` holds, it has ended, or the handle is closed.
    void Drive(Readiness ready);
    void CollectResult();
    void FinishHeaders();
    void HeaderLine(std::string_view line);
    bool cancelled() const { return cancelled_.load(); }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);

    const std::shared_ptr<const InternetConnection> connection_;
    const RequestSettings settings_;
    TransferPool& pool_;
    std::unique_ptr<Transfer> transfer_;
    std::atomic<bool> cancelled_{false};
    // Set while Drive runs: only then has a close a poll to wake. Both flags are sequentially
    // consistent, so either Drive sees the close or the close sees the drive.
    std::atomic<bool> driving_{false};

    // Everything below belongs to the one call running on the handle.
    std::mutex operation_;
    std::string url_;
    std::string body_;
    struct SlistDeleter {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
    std::unique_ptr<curl_slist, SlistDeleter> headerList_;
    bool started_ = false;
    bool done_ = false;
    CURLcode result_ = CURLE_OK;
    std::string pendingHeaders_; // the header block being received
    bool pendingLocation_ = false;
    std::string rawHeaders_; // the final response's block, CRLF lines and an empty line
    long statusCode_ = 0;
    bool headersFinal_ = false;
    std::string received_; // body bytes not yet handed out start at readOffset_
    size_t readOffset_ = 0;
    // The body is taken from libcurl only as fast as it is read: past this many bytes
    // held, the transfer pauses until the reader has emptied them.
    static constexpr size_t kHeldBodyLimit = 256 * 1024;
    bool paused_ = false;
};

} // namespace wininet
