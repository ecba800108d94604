#pragma once

#include <span>

#include "platform/net/Socket.h"

namespace ilumerio {

/// One end of a TCP connection, with small writes undelayed and keep-alive probes on.
class TcpSocket : public Socket {
public:
    /// Holds no socket.
    TcpSocket() = default;

    /// Begins to connect: wait until the socket is writable, then ask `ConnectError`.
    /// Holds no socket when that fails at once; `errno` then says why.
    static TcpSocket BeginConnect(Endpoint remote, uint32_t localAddress = kAnyAddress);

    /// 0 when the connection is made, else an `errno` value, which this clears.
    int ConnectError() const;

    /// Whether the connection has been made, asked without waiting and without clearing a pending error.
    bool IsConnected() const;

    Endpoint RemoteEndpoint() const;

    IoResult Read(std::span<uint8_t> buffer) const;

    /// May take only the front of `bytes`.
    IoResult Write(std::span<const uint8_t> bytes) const;

    /// Writes the pieces in order, as one write, and may take only the front of them.
    IoResult Write(std::span<const std::span<const uint8_t>> pieces) const;

    /// Probes the peer after `period` of silence, and every `period` from then on.
    bool SetKeepAlivePeriod(std::chrono::seconds period) const;

private:
    friend class TcpListener;

    explicit TcpSocket(FileDescriptor descriptor);
};

class TcpListener : public Socket {
public:
    TcpListener() = default;

    /// Port 0 lets the system choose. Holds no socket on failure; `errno` then says why.
    static TcpListener Listen(Endpoint local);

    /// Holds no socket when nobody is waiting (`errno` is then `EAGAIN`) or on failure.
    TcpSocket Accept() const;

private:
    using Socket::Socket;
};

}  // namespace ilumerio
