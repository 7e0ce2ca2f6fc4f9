#pragma once

// What became of a web page access: whether the reply arrived whole, and if not, why;
// the final response's status and its Retry-After. An HTTP error status is not a
// failure here: the reply arrived, and the caller decides what the status means.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace app {

enum class WebPageFailure {
    None,
    Connect,  // the name did not resolve, or the connection was refused or unreachable
    Timeout,  // the request's overall deadline passed, or the service went silent
    TooLarge, // the body passed kReplyCap; it was not read further
    Cut,      // the body ended early: fewer bytes than announced, a reset, a cut chunked body
    Stopped,  // the batch was stopped while the request ran
    Other,    // any other failure of the exchange
};

struct WebPageOutcome {
    WebPageFailure failure = WebPageFailure::None;
    int32_t httpStatus = 0;         // the final response's status, 0 when none arrived
    int32_t retryAfterSeconds = -1; // the final response's Retry-After in seconds, -1 when absent
    std::string detail;             // UTF-8 text of the system or transfer error, may be empty
};

// The largest reply body taken. The service's replies are a few hundred bytes; a
// thousand times that still leaves room for any real page while a runaway or hostile
// body cannot grow the process.
inline constexpr int64_t kReplyCap = 4 * 1024 * 1024;

// The failure kind for a transfer error code of the internet functions. `reading` tells a
// failure while the body was read (the reply is then cut) from one before the reply came.
WebPageFailure FailureForError(uint32_t errorCode, bool reading);
// A short text for the error code ("无法与服务器建立连接 (12029)").
std::string ErrorDetail(uint32_t errorCode);

// The status of a raw response header block's status line, 0 when it has none.
int32_t StatusOfHeaders(std::string_view headers);
// The Retry-After of a raw header block in seconds from `now` (delta seconds or an HTTP
// date, a date in the past giving 0); -1 when absent or unreadable.
int32_t RetryAfterOfHeaders(std::string_view headers, std::time_t now);

} // namespace app
