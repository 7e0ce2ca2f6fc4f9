#pragma once

// The tool's one HTTP exchange: open an internet handle, a connection and a request
// through the platform's internet functions (DLL commands, bound on first use), send
// the header block and body, read the body in 1024-byte chunks, query the raw response
// headers, and collect the cookies the server set.
//
// Arguments follow the routine's ten parameters. An omitted text is the empty text and
// an omitted number or flag is 0; only the submitted cookies tell omitted (nullptr)
// from given empty. The pointer parameters are the caller's variables and are written
// through; when one is omitted the routine works on a local instead.
//
// Failures are not part of the result: when the internet handle, connection or request
// cannot be opened (a URL holding a line break or a port past 65535 is not opened either)
// the result is the empty byte set and no variable is touched; when sending fails the
// body is empty and the returned headers stay 5000 spaces; a body cut short by a transfer
// error is returned as far as it came; a body past kReplyCap is not read further and the
// result is empty. Each call answers what became of it, with the final response's status,
// beside the body (WebPageOutcome.h); callers that must not take a failed or partial reply
// as an answer look there. The routine keeps nothing between calls and may run on any
// thread.

#include "WebPageOutcome.h"

#include "runtime/Memory.h"
#include "runtime/commands/CoreCalls.h"

#include <cstdint>

namespace app {

// Access methods; any other value sends GET.
inline constexpr int32_t kMethodGet = 0;
inline constexpr int32_t kMethodPost = 1;
inline constexpr int32_t kMethodHead = 2;

inline constexpr const char kDefaultUserAgent[] = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
// The response header buffer: that many spaces, and the length given to the query.
inline constexpr int32_t kResponseHeaderBufferSize = 5000;
inline constexpr int32_t kReadChunkSize = 1024;

// url             the request URL ("http://" or "https://"; no scheme means plain HTTP)
// method          kMethodGet, kMethodPost or kMethodHead
// requestData     body text, used for POST and HEAD when byteRequestData is empty
// submittedCookies in/out: cookies to send; given (even empty), it receives the merged cookies
//                 and the stack neither adds nor stores cookies of its own
// returnedCookies out: "a=1; b=2" from the response's Set-Cookie lines (merged form when
//                 submittedCookies is given)
// extraHeaders    in/out: "\r\n"-separated lines, completed with the defaults to the block sent
// returnedHeaders out: the raw response header block, "Set-Cookie" spelled exactly so
// forbidRedirect  true keeps redirects from being followed
// byteRequestData in/out: body bytes; for POST and HEAD an empty one receives requestData's bytes
// proxy           "host:port", or empty for a direct connection
// Returns the body bytes as received, or the empty byte set, and the outcome.
//
// Steps, numbered so in the body: 1-2. the verb (an unknown method sends GET) and whether
// the URL is secure; 3. the user agent; 4. open the internet handle, through the proxy when
// one is given; 5. connect to the URL's host and port; 6. the request flags; 7. open the
// request for the URL's path; 8. complete the header block; 9. send it, with the body for
// POST and HEAD; 10. read the body in chunks until a read gives nothing; 11. query the raw
// response headers; 12. close the three handles; 13-14. the response cookies, merged with
// the submitted ones when given; 15. answer the body.
struct WebPageReply {
    rt::ByteSet body;
    WebPageOutcome outcome;
};
WebPageReply AccessWebPage(const rt::call::TextArg& url, int32_t method = kMethodGet,
                           const rt::call::TextArg& requestData = {}, rt::Text* submittedCookies = nullptr,
                           rt::Text* returnedCookies = nullptr, rt::Text* extraHeaders = nullptr,
                           rt::Text* returnedHeaders = nullptr, bool forbidRedirect = false,
                           rt::ByteSet* byteRequestData = nullptr, const rt::call::TextArg& proxy = {});

// The agent the internet handle is opened with: the value of a "User-Agent:" line of the extra
// headers (the key is found in any case but cut out only in this spelling; otherwise the
// value after the block's first colon), or kDefaultUserAgent when there is none.
rt::Text RequestUserAgent(const rt::Text& extraHeaders);

} // namespace app
