#include "HttpRequest.h"

#include "CurlErrors.h"
#include "LastError.h"
#include "RequestHeaders.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace wininet {

namespace {

// WinINet's defaults: 60 s to connect, 30 s without receiving anything.
constexpr long kConnectTimeoutMs = 60'000;
constexpr long kReceiveTimeoutSeconds = 30;
// Every request ends within this time from its send, whatever the server does: a body
// trickled just fast enough to pass the receive timeout cannot hold it any longer.
constexpr long kRequestDeadlineMs = 30'000;
// Names a shorter (or longer) deadline in milliseconds, for tests of slow servers.
constexpr const char kRequestDeadlineVariable[] = "PARCELQ_REQUEST_DEADLINE_MS";
constexpr long kMaxRedirects = 30;
// A drive wakes at least this often; sockets, libcurl's timers and a close wake it sooner.
constexpr int kPollSliceMs = 1000;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

// The tool refuses a bad value before any request; here, anything but digits within
// 1 ms to an hour keeps the default, so no value can switch the deadline off.
long RequestDeadlineMs() {
    constexpr long kLongestDeadlineMs = 3'600'000;
    const char* text = std::getenv(kRequestDeadlineVariable);
    if (!text || !*text || std::strlen(text) > 7 || std::strspn(text, "0123456789") != std::strlen(text))
        return kRequestDeadlineMs;
    long value = std::strtol(text, nullptr, 10);
    return value >= 1 && value <= kLongestDeadlineMs ? value : kRequestDeadlineMs;
}

BOOL CopyText(const std::string& text, void* buffer, DWORD& length) {
    if (!buffer || length < text.size() + 1) {
        length = static_cast<DWORD>(text.size() + 1);
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    length = static_cast<DWORD>(text.size());
    return kTrue;
}

} // namespace

HttpRequest::HttpRequest(std::shared_ptr<const InternetConnection> connection, RequestSettings settings,
                         TransferPool& pool, std::unique_ptr<Transfer> transfer)
    : InternetObject(kKind), connection_(std::move(connection)), settings_(std::move(settings)), pool_(pool),
      transfer_(std::move(transfer)) {}

HttpRequest::~HttpRequest() {
    // A transfer left paused holds libcurl's undelivered bytes; it is not lent out again.
    if (!paused_)
        pool_.Release(std::move(transfer_));
}

void HttpRequest::Cancel() {
    cancelled_.store(true);
    // A wake with no drive to end would stay in the pooled transfer's wake channel.
    if (driving_.load())
        curl_multi_wakeup(transfer_->multi());
}

DWORD HttpRequest::Configure(const std::vector<std::string>& headerLines) {
    CURL* easy = transfer_->easy();
    const InternetSession& session = *connection_->session;
    bool secure = (settings_.flags & INTERNET_FLAG_SECURE) != 0;

    url_ = RequestUrl(secure, connection_->host, connection_->port, settings_.target);
    std::string proxy = ProxyUrlFor(session.proxy, secure, connection_->host);

    // Headers: the caller's lines, then entries that keep libcurl from adding headers of its own
    // that this stack would not send.
    std::vector<std::string> lines;
    if (!settings_.acceptTypes.empty() && !HasHeader(headerLines, "Accept"))
        lines.push_back("Accept: " + settings_.acceptTypes);
    for (auto& line : ToCurlHeaderLines(headerLines))
        lines.push_back(std::move(line));
    if (settings_.acceptTypes.empty() && !HasHeader(headerLines, "Accept"))
        lines.emplace_back("Accept:");
    if (!HasHeader(headerLines, "Content-Type"))
        lines.emplace_back("Content-Type:");
    if (!HasHeader(headerLines, "Expect"))
        lines.emplace_back("Expect:");
    curl_slist* list = nullptr;
    for (const auto& line : lines) {
        curl_slist* appended = curl_slist_append(list, line.c_str());
        if (!appended) {
            curl_slist_free_all(list);
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        list = appended;
    }
    headerList_.reset(list);

    bool ok = true;
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };
    set(CURLOPT_URL, url_.c_str());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_HTTP_VERSION, static_cast<long>(settings_.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1));
    set(CURLOPT_PATH_AS_IS, 1L);
    set(CURLOPT_HTTPHEADER, headerList_.get());
    // The handle may have served another request: every option is set, empty ones to null.
    auto textOrNull = [](const std::string& text) { return text.empty() ? nullptr : text.c_str(); };
    set(CURLOPT_USERAGENT, textOrNull(session.agent));
    set(CURLOPT_REFERER, textOrNull(settings_.referrer));
    // An empty proxy also keeps libcurl from taking one from the environment.
    set(CURLOPT_PROXY, proxy.c_str());
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(CURLOPT_FOLLOWLOCATION, (settings_.flags & INTERNET_FLAG_NO_AUTO_REDIRECT) ? 0L : 1L);
    set(CURLOPT_MAXREDIRS, kMaxRedirects);
    set(CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    set(CURLOPT_TIMEOUT_MS, RequestDeadlineMs());
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, kReceiveTimeoutSeconds);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // Credentials go out only in answer to the server's challenge.
    bool credentials = !connection_->userName.empty() || !connection_->password.empty();
    set(CURLOPT_USERNAME, credentials ? connection_->userName.c_str() : nullptr);
    set(CURLOPT_PASSWORD, credentials ? connection_->password.c_str() : nullptr);
    set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
    set(CURLOPT_HEADERFUNCTION, &HttpRequest::OnHeader);
    set(CURLOPT_HEADERDATA, this);
    set(CURLOPT_WRITEFUNCTION, &HttpRequest::OnBody);
    set(CURLOPT_WRITEDATA, this);

    const std::string& verb = settings_.verb;
    // Back to a plain GET first (setting the post data also selects POST, so it comes before).
    set(CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
    set(CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr));
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(-1));
    set(CURLOPT_HTTPGET, 1L);
    if (verb == "HEAD") {
        // A HEAD response has no body, whatever its Content-Length says.
        set(CURLOPT_NOBODY, 1L);
    } else if (verb == "POST" || !body_.empty()) {
        // POST always states its length, so a POST without data sends Content-Length: 0.
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
        set(CURLOPT_POSTFIELDS, body_.data());
        if (verb != "POST")
            set(CURLOPT_CUSTOMREQUEST, verb.c_str());
    } else if (verb != "GET") {
        set(CURLOPT_CUSTOMREQUEST, verb.c_str());
    }
    return ok ? ERROR_SUCCESS : ERROR_INTERNET_INTERNAL_ERROR;
}

BOOL HttpRequest::Send(std::string_view headerBlock, std::string_view body) {
    std::lock_guard lock(operation_);
    auto headerLines = SplitHeaderBlock(headerBlock);
    if (!headerLines)
        return Fail(ERROR_INVALID_PARAMETER);

    // A request may be sent again; the earlier exchange is dropped. A transfer left paused
    // is not started again: a fresh one takes its place (no drive runs now, so a close
    // from another thread does not look at the one replaced).
    if (paused_) {
        auto fresh = pool_.Acquire(transfer_->cookies());
        if (!fresh)
            return Fail(ERROR_INTERNET_INTERNAL_ERROR);
        transfer_ = std::move(fresh);
        paused_ = false;
    }
    transfer_->Stop();
    started_ = done_ = headersFinal_ = pendingLocation_ = false;
    result_ = CURLE_OK;
    statusCode_ = 0;
    pendingHeaders_.clear();
    rawHeaders_.clear();
    received_.clear();
    readOffset_ = 0;
    body_.assign(body);

    if (DWORD error = Configure(*headerLines); error != ERROR_SUCCESS)
        return Fail(error);
    if (!transfer_->Start())
        return Fail(ERROR_INTERNET_INTERNAL_ERROR);
    started_ = true;

    Drive(&HttpRequest::HeadersReady);
    if (cancelled())
        return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
    if (!headersFinal_)
        return Fail(WinInetErrorFor(result_));
    return kTrue;
}

BOOL HttpRequest::Read(void* buffer, DWORD size, DWORD& bytesRead) {
    std::lock_guard lock(operation_);
    if (!started_)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    if (size == 0)
        return kTrue;
    if (readOffset_ == received_.size()) {
        received_.clear();
        readOffset_ = 0;
        if (paused_) {
            paused_ = false;
            // Unpausing may hand over the held bytes at once, through OnBody.
            curl_easy_pause(transfer_->easy(), CURLPAUSE_CONT);
        }
    }
    Drive(&HttpRequest::BodyReady);
    if (cancelled())
        return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
    size_t count = std::min<size_t>(size, received_.size() - readOffset_);
    if (count > 0) {
        std::memcpy(buffer, received_.data() + readOffset_, count);
        readOffset_ += count;
        bytesRead = static_cast<DWORD>(count);
        return kTrue;
    }
    // Nothing is left: the end of the body, or the failure that cut it short.
    return result_ == CURLE_OK ? kTrue : Fail(WinInetErrorFor(result_));
}

BOOL HttpRequest::QueryInfo(DWORD level, void* buffer, DWORD& length) {
    std::lock_guard lock(operation_);
    if (!headersFinal_)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    DWORD modifiers = level & HTTP_QUERY_MODIFIER_FLAGS_MASK;
    switch (level & ~HTTP_QUERY_MODIFIER_FLAGS_MASK) {
    case HTTP_QUERY_RAW_HEADERS_CRLF:
        if (modifiers != 0)
            return Fail(ERROR_INVALID_PARAMETER);
        return CopyText(rawHeaders_, buffer, length);
    case HTTP_QUERY_STATUS_CODE:
        if (modifiers == HTTP_QUERY_FLAG_NUMBER) {
            if (!buffer || length < sizeof(DWORD)) {
                length = sizeof(DWORD);
                return Fail(ERROR_INSUFFICIENT_BUFFER);
            }
            auto code = static_cast<DWORD>(statusCode_);
            std::memcpy(buffer, &code, sizeof code);
            length = sizeof code;
            return kTrue;
        }
        if (modifiers != 0)
            return Fail(ERROR_INVALID_PARAMETER);
        return CopyText(std::to_string(statusCode_), buffer, length);
    default:
        // Other levels are not kept by this stack.
        return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
    }
}

void HttpRequest::Drive(Readiness ready) {
    CURLM* multi = transfer_->multi();
    driving_.store(true);
    struct DriveEnd {
        std::atomic<bool>& driving;
        ~DriveEnd() { driving.store(false); }
    } end{driving_};
    while (!(this->*ready)() && !cancelled()) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            done_ = true;
            result_ = CURLE_FAILED_INIT;
            break;
        }
        CollectResult();
        if ((this->*ready)())
            break;
        int events = 0;
        curl_multi_poll(multi, nullptr, 0, kPollSliceMs, &events);
    }
}

void HttpRequest::CollectResult() {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(transfer_->multi(), &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        done_ = true;
        result_ = message->data.result;
        // A response without a body ends the transfer before anything was written.
        if (!headersFinal_ && result_ == CURLE_OK && !pendingHeaders_.empty())
            FinishHeaders();
    }
}

void HttpRequest::FinishHeaders() {
    rawHeaders_ = std::move(pendingHeaders_);
    if (rawHeaders_.size() < 4 || rawHeaders_.compare(rawHeaders_.size() - 4, 4, "\r\n\r\n") != 0)
        rawHeaders_ += "\r\n";
    pendingHeaders_.clear();
    curl_easy_getinfo(transfer_->easy(), CURLINFO_RESPONSE_CODE, &statusCode_);
    headersFinal_ = true;
}

void HttpRequest::HeaderLine(std::string_view line) {
    if (headersFinal_)
        return; // trailers after a chunked body
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (StartsWithNoCase(line, "HTTP/")) {
        pendingHeaders_.clear();
        pendingLocation_ = false;
    }
    if (!line.empty()) {
        if (StartsWithNoCase(line, "Location:"))
            pendingLocation_ = true;
        pendingHeaders_.append(line).append("\r\n");
        return;
    }
    // The end of a header block. It is the final response's unless it is an interim
    // 1xx response or a redirect that libcurl goes on to follow.
    pendingHeaders_ += "\r\n";
    long code = 0;
    curl_easy_getinfo(transfer_->easy(), CURLINFO_RESPONSE_CODE, &code);
    bool following =
        !(settings_.flags & INTERNET_FLAG_NO_AUTO_REDIRECT) && code >= 300 && code < 400 && pendingLocation_;
    if (code >= 200 && !following)
        FinishHeaders();
}

size_t HttpRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
    static_cast<HttpRequest*>(self)->HeaderLine(std::string_view(data, size * count));
    return size * count;
}

size_t HttpRequest::OnBody(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    if (!request->headersFinal_)
        request->FinishHeaders();
    if (request->received_.size() - request->readOffset_ >= kHeldBodyLimit) {
        request->paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    request->received_.append(data, size * count);
    return size * count;
}

} // namespace wininet
