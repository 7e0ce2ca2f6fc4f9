#pragma once

// Web page access against a raw socket peer that records every request byte for byte
// and answers with scripted replies. The runtime is started with the program's DLL
// table, so the routine binds wininet.dll from the program directory.

#include "support/RawHttpPeer.h"
#include "testbed/StandInService.h"
#include "tests/app/ProgramFixture.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace app_testing {

// One recorded request, split into its request line, header lines and body.
struct SentRequest {
    std::string requestLine;
    std::vector<std::string> headerLines;
    std::string headBlock; // the header lines joined with "\r\n", as a client composed them
    std::string body;

    static SentRequest Parse(const std::string& raw) {
        SentRequest sent;
        size_t headEnd = raw.find("\r\n\r\n");
        std::string head = raw.substr(0, headEnd);
        sent.body = headEnd == std::string::npos ? std::string() : raw.substr(headEnd + 4);
        size_t lineEnd = head.find("\r\n");
        sent.requestLine = head.substr(0, lineEnd);
        if (lineEnd != std::string::npos)
            sent.headBlock = head.substr(lineEnd + 2);
        for (size_t pos = lineEnd; pos != std::string::npos;) {
            size_t next = head.find("\r\n", pos + 2);
            sent.headerLines.push_back(head.substr(pos + 2, next == std::string::npos ? next : next - pos - 2));
            pos = next;
        }
        return sent;
    }

    // The header lines whose name is `name`, compared without case.
    std::vector<std::string> Lines(std::string_view name) const {
        std::vector<std::string> found;
        for (const auto& line : headerLines) {
            std::string_view key = std::string_view(line).substr(0, line.find(':'));
            if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                }))
                found.push_back(line);
        }
        return found;
    }
};

// The peer listens on a loopback address of its own: the process keeps one cookie store,
// and other tests' servers on 127.0.0.1 set cookies there.
inline constexpr const char kPeerAddress[] = "127.0.0.5";

class WebPeerFixture : public ProgramFixture {
protected:
    std::string Url(std::string_view path) const {
        return std::string("http://") + kPeerAddress + ":" + std::to_string(peer_.port()) + std::string(path);
    }

    // The request the peer received `index`-th (0-based).
    SentRequest Sent(size_t index = 0) const {
        auto requests = peer_.Requests();
        EXPECT_GT(requests.size(), index);
        return index < requests.size() ? SentRequest::Parse(requests[index]) : SentRequest();
    }

    // A loopback port with nothing listening on it.
    static int ClosedPort() { return testbed::ClosedLoopbackPort(); }

    testing_support::RawHttpPeer peer_{kPeerAddress};
};

} // namespace app_testing
