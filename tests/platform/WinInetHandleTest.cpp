// Handles of the wininet stand-in: opaque values from a table, refused once closed,
// checked for their kind, closed with their parent; and the arguments each call refuses.

#include "WinInetApi.h"
#include "support/RawHttpPeer.h"

#include <gtest/gtest.h>

#include <functional>

namespace wininet_test {
namespace {

// A session with direct access, no proxy and no flags; callers check it for null where that
// matters.
HINTERNET OpenSession() { return Api().InternetOpenA("a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0); }

TEST(WinInetHandle, ValuesAreSmallOpaqueAndNotReusedAfterClose) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    HINTERNET first = OpenSession();
    HINTERNET second = OpenSession();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Positive 32-bit values, so callers keeping them in 32-bit integers lose nothing.
    EXPECT_LT(reinterpret_cast<uintptr_t>(first), uintptr_t{1} << 31);
    // The close of first comes before third is opened, so the next check shows whether the freed
    // value comes back.
    EXPECT_TRUE(Api().InternetCloseHandle(first));
    HINTERNET third = OpenSession();
    EXPECT_NE(third, first);

    // A second close of the same value, and using it as a parent, both fail and set
    // ERROR_INVALID_HANDLE.
    EXPECT_FALSE(Api().InternetCloseHandle(first));
    EXPECT_EQ(LastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(Api().InternetConnectA(first, "h", 80, "", "", INTERNET_SERVICE_HTTP, 0, 0), nullptr);
    EXPECT_EQ(LastError(), ERROR_INVALID_HANDLE);
    // A made-up value and null are refused too; only the return values are checked here, not the
    // error codes.
    EXPECT_FALSE(Api().InternetCloseHandle(reinterpret_cast<HINTERNET>(uintptr_t{0x7654321})));
    EXPECT_FALSE(Api().InternetCloseHandle(nullptr));
    // The two handles still open are closed by hand, since no RequestHandles owns them here.
    EXPECT_TRUE(Api().InternetCloseHandle(second));
    EXPECT_TRUE(Api().InternetCloseHandle(third));
}

TEST(WinInetHandle, KindIsChecked) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    HINTERNET internet = OpenSession();
    // A made-up host is enough, because the checks below only need a handle of the connection
    // kind.
    HINTERNET connection = Api().InternetConnectA(internet, "h", 80, "", "", INTERNET_SERVICE_HTTP, 0, 0);
    ASSERT_NE(connection, nullptr);
    // The value is live but of the wrong kind, so the error is the type error rather than
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(Api().InternetConnectA(connection, "h", 80, "", "", INTERNET_SERVICE_HTTP, 0, 0), nullptr);
    EXPECT_EQ(LastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    char buffer[8];
    // Preset to 5 so the check below proves that the failed read wrote zero into the count.
    DWORD read = 5;
    EXPECT_FALSE(Api().InternetReadFile(connection, buffer, sizeof buffer, &read));
    EXPECT_EQ(LastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    EXPECT_EQ(read, 0u);
    // Closing the session also ends the connection opened under it, as the next test asserts.
    Api().InternetCloseHandle(internet);
}

TEST(WinInetHandle, ClosingAParentClosesWhatWasOpenedUnderIt) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    HINTERNET internet = OpenSession();
    HINTERNET connection = Api().InternetConnectA(internet, "h", 80, "", "", INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET request = Api().HttpOpenRequestA(connection, "GET", "/", "HTTP/1.1", "", nullptr, 0, 0);
    ASSERT_NE(request, nullptr);
    // After the parent close, both children report failure on a second close, so they went with
    // it.
    EXPECT_TRUE(Api().InternetCloseHandle(internet));
    EXPECT_FALSE(Api().InternetCloseHandle(request));
    EXPECT_FALSE(Api().InternetCloseHandle(connection));
}

// --- Refused arguments ------------------------------------------------------------------------

struct Handles {
    // A plain holder without a destructor, so the fixture decides what to close; it closes only
    // the session.
    HINTERNET internet = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
};

// One row of the table: a call to make against freshly opened handles and the error LastError must
// give afterwards.
struct RefusalCase {
    const char* name;
    std::function<bool(const Handles&)> call; // true when the call reported failure
    // Compared with LastError right after the call returns.
    DWORD error;
};

// Test names carry the case name; the parameter prints as that name too.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, FailsWithItsError) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    Handles handles;
    handles.internet = OpenSession();
    // The request is only opened and never sent, so the state cases such as ReadBeforeSend see a
    // request with no reply yet.
    handles.connection = Api().InternetConnectA(handles.internet, "127.0.0.1", 9, "", "", INTERNET_SERVICE_HTTP, 0, 0);
    handles.request = Api().HttpOpenRequestA(handles.connection, "GET", "/", "HTTP/1.1", "", nullptr, 0, 0);
    ASSERT_NE(handles.request, nullptr);
    // The call must report failure and leave exactly the case's error code; the InternetOpenA
    // cases ignore the handles but still get them opened.
    EXPECT_TRUE(GetParam().call(handles));
    EXPECT_EQ(LastError(), GetParam().error);
    // Closing the session also closes the connection and request opened under it.
    Api().InternetCloseHandle(handles.internet);
}

// Returns true on refusal, matching the meaning of the call field.
bool OpenFails(DWORD accessType, const char* proxy, DWORD flags) {
    HINTERNET internet = Api().InternetOpenA("a", accessType, proxy, nullptr, flags);
    return internet == nullptr;
}

// Uses the fixture's session on port 80; only the host and service vary between cases.
bool ConnectFails(const Handles& h, const char* host, DWORD service) {
    return Api().InternetConnectA(h.internet, host, 80, "", "", service, 0, 0) == nullptr;
}

// Opens under the fixture's connection; only the verb and version strings vary.
bool OpenRequestFails(const Handles& h, const char* verb, const char* version) {
    return Api().HttpOpenRequestA(h.connection, verb, "/", version, "", nullptr, 0, 0) == nullptr;
}

// withLength false passes a null length pointer, which QueryWithoutLengthWord needs; true offers
// all 64 bytes.
bool QueryFails(const Handles& h, DWORD level, bool withLength) {
    char buffer[64];
    DWORD length = sizeof buffer;
    return !Api().HttpQueryInfoA(h.request, level, buffer, withLength ? &length : nullptr, nullptr);
}

// The last argument names each generated test after its case, e.g.
// WinInet/Refusal.FailsWithItsError/UnknownAccessType.
INSTANTIATE_TEST_SUITE_P(
    WinInet, Refusal,
    ::testing::Values(
        RefusalCase{"ProxyAccessWithoutProxy",
                    [](const Handles&) { return OpenFails(INTERNET_OPEN_TYPE_PROXY, "", 0); }, ERROR_INVALID_PARAMETER},
        RefusalCase{"UnknownAccessType", [](const Handles&) { return OpenFails(2, nullptr, 0); },
                    ERROR_INVALID_PARAMETER},
        RefusalCase{"AsynchronousMode",
                    [](const Handles&) { return OpenFails(INTERNET_OPEN_TYPE_DIRECT, nullptr, INTERNET_FLAG_ASYNC); },
                    ERROR_INVALID_PARAMETER},
        RefusalCase{"ServiceOtherThanHttp", [](const Handles& h) { return ConnectFails(h, "h", 1); },
                    ERROR_INVALID_PARAMETER},
        RefusalCase{"HostThatWouldChangeTheUrl",
                    [](const Handles& h) { return ConnectFails(h, "h/x@y", INTERNET_SERVICE_HTTP); },
                    ERROR_INTERNET_INVALID_URL},
        RefusalCase{"EmptyHost", [](const Handles& h) { return ConnectFails(h, "", INTERNET_SERVICE_HTTP); },
                    ERROR_INTERNET_INVALID_URL},
        RefusalCase{"VerbWithSpace", [](const Handles& h) { return OpenRequestFails(h, "GE T", "HTTP/1.1"); },
                    ERROR_INVALID_PARAMETER},
        RefusalCase{"UnknownVersion", [](const Handles& h) { return OpenRequestFails(h, "GET", "HTTP/2"); },
                    ERROR_INVALID_PARAMETER},
        RefusalCase{"HeaderLineWithoutColon",
                    [](const Handles& h) {
                        // The length -1 means the headers are read up to their NUL; the second
                        // line has no colon, so the whole block is refused.
                        return !Api().HttpSendRequestA(h.request, "X-A: 1\r\nno colon", static_cast<DWORD>(-1), nullptr,
                                                       0);
                    },
                    ERROR_INVALID_PARAMETER},
        RefusalCase{"HeaderLengthWithoutHeaders",
                    [](const Handles& h) { return !Api().HttpSendRequestA(h.request, nullptr, 5, nullptr, 0); },
                    ERROR_INVALID_PARAMETER},
        RefusalCase{"BodyLengthWithoutBody",
                    [](const Handles& h) { return !Api().HttpSendRequestA(h.request, "", 0, nullptr, 3); },
                    ERROR_INVALID_PARAMETER},
        RefusalCase{"SendOnAConnection",
                    [](const Handles& h) { return !Api().HttpSendRequestA(h.connection, "", 0, nullptr, 0); },
                    ERROR_INTERNET_INCORRECT_HANDLE_TYPE},
        RefusalCase{"ReadWithoutCountWord",
                    [](const Handles& h) {
                        char buffer[4];
                        // The request was never sent, yet the null count pointer is what gets
                        // reported, since the error differs from ReadBeforeSend's.
                        return !Api().InternetReadFile(h.request, buffer, sizeof buffer, nullptr);
                    },
                    ERROR_INVALID_PARAMETER},
        RefusalCase{"ReadBeforeSend",
                    [](const Handles& h) {
                        char buffer[4];
                        DWORD read = 0;
                        // The same call with a count pointer, so only the missing send is left to
                        // report.
                        return !Api().InternetReadFile(h.request, buffer, sizeof buffer, &read);
                    },
                    ERROR_INTERNET_INCORRECT_HANDLE_STATE},
        RefusalCase{"QueryWithoutLengthWord",
                    [](const Handles& h) { return QueryFails(h, HTTP_QUERY_RAW_HEADERS_CRLF, false); },
                    ERROR_INVALID_PARAMETER},
        RefusalCase{"QueryBeforeSend",
                    [](const Handles& h) { return QueryFails(h, HTTP_QUERY_RAW_HEADERS_CRLF, true); },
                    ERROR_INTERNET_INCORRECT_HANDLE_STATE}),
    [](const auto& test) { return std::string(test.param.name); });

// Levels this stack does not keep and modifiers that do not apply, on a request that has its reply.
TEST(WinInetQueryInfo, RefusesLevelsItDoesNotKeep) {
    ASSERT_TRUE(Api().module.loaded()) << Api().module.error();
    // Nothing is queued on the peer, yet the send must succeed, so the request has a reply to
    // query.
    testing_support::RawHttpPeer peer;
    RequestOptions options;
    options.port = peer.port();
    RequestHandles handles;
    OpenRequest(options, handles);
    ASSERT_TRUE(Api().HttpSendRequestA(handles.request, "", 0, nullptr, 0));
    char buffer[64];
    DWORD length = sizeof buffer;
    // Level 1 is refused as a header that is not found, not as a bad parameter.
    EXPECT_FALSE(Api().HttpQueryInfoA(handles.request, 1, buffer, &length, nullptr));
    EXPECT_EQ(LastError(), ERROR_HTTP_HEADER_NOT_FOUND);
    // Adding HTTP_QUERY_FLAG_NUMBER asks for a number from the raw text block, and that
    // combination is a parameter error.
    EXPECT_FALSE(Api().HttpQueryInfoA(handles.request, HTTP_QUERY_RAW_HEADERS_CRLF | HTTP_QUERY_FLAG_NUMBER, buffer,
                                      &length, nullptr));
    EXPECT_EQ(LastError(), ERROR_INVALID_PARAMETER);
}

} // namespace
} // namespace wininet_test
