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
    InternetSession(std::string agent, ProxySettings proxy)
        : InternetObject(kKind), agent(std::move(agent)), proxy(std::move(proxy)) {}

    const std::string agent;
    const ProxySettings proxy;
};

// What InternetConnectA sets up; it keeps its session's settings alive.
class InternetConnection final : public InternetObject {
public:
    static constexpr ObjectKind kKind = ObjectKind::Connection;
    InternetConnection(std::shared_ptr<const InternetSession> session, std::string host, INTERNET_PORT port,
                       std::string userName, std::string password)
        : InternetObject(kKind), session(std::move(session)), host(std::move(host)), port(port),
          userName(std::move(userName)), password(std::move(password)) {}

    const std::shared_ptr<const InternetSession> session;
    const std::string host;   // IPv6 literals without brackets
    const INTERNET_PORT port; // 0: the default port of the request's scheme
    const std::string userName;
    const std::string password;
};

} // namespace wininet
