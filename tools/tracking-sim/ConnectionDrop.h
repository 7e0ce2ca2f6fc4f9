#pragma once

// Ending a connection from inside a request handler, before any reply byte is written.

namespace tracking_sim {

// Shuts down this process's socket of the TCP connection between the local port and the
// client's port, so the client sees the connection closed without a reply. False when
// no such socket is open.
bool DropConnection(int localPort, int clientPort);

} // namespace tracking_sim
