#include "WebPageAccess.h"

#include "Cookies.h"
#include "GrowingByteSet.h"
#include "RequestWatch.h"
#include "TextBetween.h"
#include "UrlParts.h"
#include "WebPageOutcome.h"
#include "app/declared/DllCommands.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

namespace app {

namespace call = rt::call;

namespace {

constexpr const char* kVerbs[] = {"GET", "POST", "HEAD"};
constexpr const char kHttpVersion[] = "HTTP/1.1";
constexpr const char kPlainHttpProxyPrefix[] = "http=";

constexpr DWORD kOpenTypeDirect = 1;
constexpr DWORD kOpenTypeProxy = 3;
constexpr DWORD kServiceHttp = 3;
constexpr DWORD kQueryRawHeadersCrlf = 22;
constexpr int32_t kHighestPort = 65535;

constexpr int32_t kFlagReload = static_cast<int32_t>(0x80000000u);
constexpr int32_t kFlagNeedFile = 0x00000010;
constexpr int32_t kFlagNoCookies = 0x00080000;
constexpr int32_t kFlagNoAutoRedirect = 0x00200000;
constexpr int32_t kFlagSecure = 0x00800000;
constexpr int32_t kFlagIgnoreRedirectToHttps = 0x00004000;

// An internet, connection or request handle, closed when it goes out of scope unless closed before.
// A watched request is reported to the thread's request watch, which may close it from
// another thread to abandon the transfer; it is then not closed a second time here.
class InternetHandle {
public:
    explicit InternetHandle(HINTERNET handle, RequestWatch* watch = nullptr) : handle_(handle), watch_(watch) {
        if (handle_ && watch_)
            watch_->Opened(handle_);
    }
    ~InternetHandle() { Close(); }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;

    HINTERNET get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void Close() {
        if (!handle_)
            return;
        HINTERNET handle = std::exchange(handle_, nullptr);
        if (!watch_ || watch_->Closing(handle))
            dll::InternetCloseHandle(handle);
    }

private:
    HINTERNET handle_;
    RequestWatch* watch_;
};

// The extra headers completed with each default line whose key they lack (case-sensitive),
// then the cookies. The block has no trailing "\r\n".
std::string CompleteHeaders(const rt::Text& extraHeaders, const char* url, const rt::Text* cookies) {
    std::string block = extraHeaders.str();
    auto lacks = [&](const char* key) { return call::FindText(block, key, {}, false) == -1; };
    if (block.empty())
        block = "Accept: */*";
    else if (lacks("Accept:"))
        block += "\r\nAccept: */*";
    if (lacks("Referer:"))
        block.append("\r\nReferer: ").append(url);
    if (lacks("Accept-Language:"))
        block += "\r\nAccept-Language: zh-cn";
    if (lacks("Content-Type:"))
        block += "\r\nContent-Type: application/x-www-form-urlencoded";
    if (cookies && !cookies->empty()) {
        bool hasKey = call::FindText(*cookies, "Cookie:", {}, false) != -1;
        block.append(hasKey ? "\r\n" : "\r\nCookie: ").append(cookies->view());
    }
    return block;
}

// The first name=value item of every Set-Cookie line, joined with "; ".
rt::Text ResponseCookies(const rt::Text& headers) {
    // Most replies set none: one search of the block saves splitting it into lines.
    if (call::FindText(headers, "Set-Cookie", {}, false) == -1)
        return {};
    std::string cookies;
    rt::TextArray lines = call::SplitText(headers, "\r\n");
    for (int64_t i = 0; i < lines.size(); ++i) {
        std::string line(lines[i]);
        if (call::FindText(line, "Set-Cookie", {}, false) == -1)
            continue;
        rt::Text cookie = call::FindText(line, ";") != -1
                              ? TextBetween(line, "Set-Cookie:", ";")
                              : call::ReplaceSubtext(line, "Set-Cookie:", "", {}, {}, false);
        cookies.append(call::TrimSpaces(cookie).view()).append("; ");
    }
    return call::TextLeft(cookies, call::TextLength(cookies) - 2);
}

// A failure of the exchange. A stop of the batch closes the request from another thread,
// so whatever error that left is a stop.
WebPageOutcome Failure(WebPageFailure failure, std::string detail) {
    RequestWatch* watch = CurrentRequestWatch();
    if (watch && watch->cancelled())
        failure = WebPageFailure::Stopped;
    return {failure, 0, -1, std::move(detail)};
}

// The failure of the internet call that just returned FALSE, read before any other call.
WebPageOutcome CallFailure(bool reading) {
    DWORD error = dll::GetLastError();
    return Failure(FailureForError(error, reading), ErrorDetail(error));
}

// The whole raw header block of the final response: the designed query's text when it
// fit, else the block asked for at its own size. Empty when no response arrived.
std::string WholeResponseHeaders(HINTERNET request, const rt::Text& designed, bool designedFit) {
    if (designedFit)
        return designed.str();
    DWORD length = 0;
    if (dll::HttpQueryInfoA(request, kQueryRawHeadersCrlf, nullptr, &length, nullptr) || length == 0)
        return {};
    std::string block(length, '\0');
    if (!dll::HttpQueryInfoA(request, kQueryRawHeadersCrlf, block.data(), &length, nullptr))
        return {};
    block.resize(length);
    return block;
}

} // namespace

rt::Text RequestUserAgent(const rt::Text& extraHeaders) {
    if (call::FindText(extraHeaders, "User-Agent:", {}, true) == -1)
        return rt::Text::Copy(kDefaultUserAgent);
    // The line is cut out by its exact spelling; a differently spelt key falls back to the
    // value after the first colon of the whole block.
    rt::Text agent = call::TrimSpaces(TextBetween(extraHeaders.str() + "\r\n", "User-Agent:", "\r\n"));
    if (agent.empty())
        agent = HeaderValue(extraHeaders);
    return agent;
}

WebPageReply AccessWebPage(const call::TextArg& url, int32_t method, const call::TextArg& requestData,
                           rt::Text* submittedCookies, rt::Text* returnedCookies, rt::Text* extraHeaders,
                           rt::Text* returnedHeaders, bool forbidRedirect, rt::ByteSet* byteRequestData,
                           const call::TextArg& proxy) {
    const char* urlText = url.triplet().text();
    rt::Text localExtraHeaders;
    rt::Text& headerBlock = extraHeaders ? *extraHeaders : localExtraHeaders;

    // The URL is also the Referer line of the header block: a line break in it would add
    // header lines of its own, so such a URL is not opened at all.
    if (std::strpbrk(urlText, "\r\n"))
        return {{}, Failure(WebPageFailure::Other, "网址含有换行")};

    // A batch paces its requests and opens none once stopped.
    if (RequestWatch* watch = CurrentRequestWatch(); watch && !watch->AwaitTurn())
        return {{}, Failure(WebPageFailure::Stopped, {})};

    // 1-2.
    if (method < kMethodGet || method > kMethodHead)
        method = kMethodGet;
    const char* verb = kVerbs[method];
    bool secure = call::ToLower(call::TextLeft(urlText, 8)).view() == "https://";

    // 3.
    rt::Text agent = RequestUserAgent(headerBlock);

    // 4. WinINet reads a bare "host:port" proxy as one for every scheme; plain HTTP names its scheme.
    std::string proxyText = proxy.triplet().text();
    DWORD accessType = kOpenTypeDirect;
    if (!proxyText.empty()) {
        accessType = kOpenTypeProxy;
        if (!secure)
            proxyText.insert(0, kPlainHttpProxyPrefix);
    }
    InternetHandle internet(dll::InternetOpenA(agent.c_str(), accessType, proxyText.c_str(), "", 0));
    if (!internet)
        return {{}, CallFailure(false)};

    // 5. A port past 16 bits would be cut to another port number: it is not connected to,
    // as if the connection had failed.
    const UrlSplit urlParts = SplitUrl(urlText);
    const rt::Text& host = urlParts.host;
    const int32_t port = urlParts.port;
    if (port < 0 || port > kHighestPort)
        return {{}, Failure(WebPageFailure::Connect, "端口无效")};
    InternetHandle connection(dll::InternetConnectA(internet.get(), host.c_str(), static_cast<INTERNET_PORT>(port), "",
                                                    "", kServiceHttp, 0, 0));
    if (!connection)
        return {{}, CallFailure(false)};

    // 6.
    int32_t flags = call::BitwiseOr({kFlagReload, kFlagNeedFile});
    if (submittedCookies)
        flags = call::BitwiseOr({flags, kFlagNoCookies});
    if (forbidRedirect)
        flags = call::BitwiseOr({flags, kFlagNoAutoRedirect});
    flags = call::BitwiseOr({flags, secure ? kFlagSecure : kFlagIgnoreRedirectToHttps});

    // 7.
    InternetHandle request(dll::HttpOpenRequestA(connection.get(), verb, urlParts.path.c_str(), kHttpVersion, "",
                                                 nullptr, static_cast<DWORD>(flags), 0),
                           CurrentRequestWatch());
    if (!request)
        return {{}, CallFailure(false)};

    // 8.
    headerBlock = rt::Text::Copy(CompleteHeaders(headerBlock, urlText, submittedCookies));
    auto headerLength = static_cast<DWORD>(call::TextLength(headerBlock));

    // 9.
    BOOL sent = win::kFalse;
    if (method == kMethodGet) {
        sent = dll::HttpSendRequestWithText(request.get(), headerBlock.c_str(), headerLength, "", 0);
    } else {
        rt::ByteSet localData;
        rt::ByteSet& data = byteRequestData ? *byteRequestData : localData;
        if (data.empty())
            data = call::ToByteSet(requestData.triplet());
        sent = dll::HttpSendRequestWithData(request.get(), headerBlock.c_str(), headerLength, WritableBytes(data),
                                            static_cast<DWORD>(data.size()));
    }
    WebPageOutcome outcome;
    if (!sent)
        outcome = CallFailure(false);

    // 10. The word is cleared before every read as well, so a read that fails without
    // touching it cannot repeat the previous chunk. A read that fails has cut the body
    // short; a body past the cap is not read further and not handed out.
    rt::ByteSet buffer = call::ZeroByteSet(kReadChunkSize);
    GrowingByteSet body;
    DWORD bytesRead = 0;
    bool readFailed = false, tooLarge = false;
    if (sent) {
        do {
            bytesRead = 0;
            readFailed = !dll::InternetReadFile(request.get(), WritableBytes(buffer), kReadChunkSize, &bytesRead);
            if (readFailed) {
                outcome = CallFailure(true);
                break;
            }
            if (static_cast<int64_t>(body.size()) + bytesRead > kReplyCap) {
                tooLarge = true;
                break;
            }
            body.Append(WritableBytes(buffer), std::min<DWORD>(bytesRead, kReadChunkSize));
        } while (bytesRead != 0);
    }

    // 11.
    rt::Text headers = call::SpaceText(kResponseHeaderBufferSize);
    DWORD headerBufferLength = kResponseHeaderBufferSize;
    bool headersFit =
        dll::HttpQueryInfoA(request.get(), kQueryRawHeadersCrlf, headers.get(), &headerBufferLength, nullptr);
    // The headers and cookies are only worked on for a caller that takes them: a batch
    // takes neither, and every reply of the service sets a cookie.
    const bool cookiesWanted = submittedCookies || returnedCookies;
    if (returnedHeaders || cookiesWanted)
        headers = call::ReplaceSubtext(headers, "Set-Cookie", "Set-Cookie", {}, {}, false);

    // The outcome: the failure met above, with the final response's status and Retry-After.
    std::string wholeHeaders = WholeResponseHeaders(request.get(), headers, headersFit);
    outcome.httpStatus = StatusOfHeaders(wholeHeaders);
    outcome.retryAfterSeconds = RetryAfterOfHeaders(wholeHeaders, std::time(nullptr));
    if (tooLarge) {
        outcome.failure = WebPageFailure::TooLarge;
        outcome.detail = "回应超过 " + std::to_string(kReplyCap / (1024 * 1024)) + " MB";
        body.Take(); // not handed out
    }

    // 12.
    request.Close();
    connection.Close();
    internet.Close();

    // 13-14.
    if (cookiesWanted) {
        rt::Text cookies = ResponseCookies(headers);
        if (submittedCookies)
            cookies = MergeCookies(submittedCookies, &cookies);
        if (returnedCookies)
            *returnedCookies = std::move(cookies);
    }
    if (returnedHeaders)
        *returnedHeaders = std::move(headers);
    // 15.
    return {body.Take(), std::move(outcome)};
}

} // namespace app
