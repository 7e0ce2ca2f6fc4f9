/*
 * Finds a TCP socket of this process by its local and peer ports and shuts it down in both
 * directions. It lists the open descriptors under /proc/self/fd and queries each numeric one with
 * getsockname and getpeername. A descriptor that is not a connected socket fails one of those
 * calls and is skipped.
 */
#include "ConnectionDrop.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>

namespace tracking_sim {

namespace {

// Gives -1 for families other than IPv4 and IPv6, which no port from 0 to 65535 can equal.
int PortOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

} // namespace

// The server library does not hand its socket to handlers, so the socket is found among
// the process's descriptors by its two ports.
bool DropConnection(int localPort, int clientPort) {
    DIR* directory = ::opendir("/proc/self/fd");
    if (!directory)
        return false;
    bool dropped = false;
    while (dirent* entry = ::readdir(directory)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        // Skips names that are not whole numbers, such as "." and "..", and the descriptor that
        // the directory listing itself holds open.
        if (end == entry->d_name || *end != '\0' || fd == ::dirfd(directory))
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        if (::getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
            ::getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
            continue;
        if (PortOf(local) == localPort && PortOf(peer) == clientPort) {
            ::shutdown(static_cast<int>(fd), SHUT_RDWR);
            dropped = true;
        }
    }
    ::closedir(directory);
    return dropped;
}

} // namespace tracking_sim
