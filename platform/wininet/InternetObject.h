#pragma once

// The objects behind internet handles: an internet session (agent and proxy), a
// connection (host and port) and, in HttpRequest.h, a request.

#include "ProxySettings.h"
#include "WinInet.h"

#include <memory>
#include <string>

namespace wininet {

enum class ObjectKind { Session, Connection, Request };

class InternetObject {
public:
    explicit InternetObject(ObjectKind kind) : kind_(kind) {}
    virtual ~InternetObject() = default;
    InternetObject(const InternetObject&) = delete;
    InternetObject& operator=(const InternetObject&) = delete;

    ObjectKind kind() const { return kind_; }
    // Called once when the handle is closed, possibly from another thread than the one
    // using the object: pending work must end promptly.
    virtual void Cancel() {}

private:
    ObjectKind kind_;
};

// What InternetOpenA sets up; immutable once opened.
class InternetSession final : public InternetObject {
public:
    static constexpr ObjectKind kKind = ObjectKind::Session;
    InternetSession(std::string userAgent, ProxySettings proxySettings)
        : InternetObject(kKind), agent(std::move(userAgent)), proxy(std::move(proxySettings)) {}

    const std::string agent;
    const ProxySettings proxy;
};

// What InternetConnectA sets up; it keeps its session's settings alive.
class InternetConnection final : public InternetObject {
public:
    static constexpr ObjectKind kKind = ObjectKind::Connection;
    InternetConnection(std::shared_ptr<const InternetSession> owner, std::string hostName, INTERNET_PORT portNumber,
                       std::string user, std::string userPassword)
        : InternetObject(kKind), session(std::move(owner)), host(std::move(hostName)), port(portNumber),
          userName(std::move(user)), password(std::move(userPassword)) {}

    const std::shared_ptr<const InternetSession> session;
    const std::string host;   // IPv6 literals without brackets
    const INTERNET_PORT port; // 0: the default port of the request's scheme
    const std::string userName;
    const std::string password;
};

} // namespace wininet
