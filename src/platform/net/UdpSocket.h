#pragma once

#include <span>

#include "platform/net/Socket.h"

namespace ilumerio {

struct ReceivedDatagram {
    IoStatus status = IoStatus::Failed;
    std::span<uint8_t> bytes;  ///< The front of the caller's buffer. A datagram may be empty.
    Endpoint sender;

    explicit operator bool() const { return status == IoStatus::Ok; }
};

class UdpSocket : public Socket {
public:
    /// Holds no socket.
    UdpSocket() = default;

    /// Port 0 lets the system choose. Holds no socket on failure; `errno` then says why.
    static UdpSocket Bind(Endpoint local);

    /// A second handle on the same socket. The port stays bound until both are closed.
    UdpSocket Duplicate() const;

    /// False when the datagram did not leave. It is dropped, as on any congested link, when the send buffer is full.
    bool SendTo(std::span<const uint8_t> bytes, Endpoint destination) const { return SendTo({}, bytes, destination); }

    /// Sends both parts as one datagram, without copying them.
    bool SendTo(std::span<const uint8_t> header, std::span<const uint8_t> payload, Endpoint destination) const;

    /// Sends the datagrams in their order, many in one call to the system. True when all of them left.
    bool SendEach(std::span<const std::span<const uint8_t>> datagrams, Endpoint destination) const;

    /// The next waiting datagram. Those too long for `buffer`, and ICMP reports about earlier sends, are skipped.
    ReceivedDatagram Receive(std::span<uint8_t> buffer) const;

    /// The waiting datagrams, up to one for each entry, in one call to the system. Each entry's `bytes` gives the
    /// buffer to fill and is cut to its datagram; those too long for theirs are skipped, as by `Receive`. Returns how
    /// many entries were filled, from the first on; with none, the first entry's status says why.
    size_t ReceiveEach(std::span<ReceivedDatagram> datagrams) const;

private:
    using Socket::Socket;
};

}  // namespace ilumerio
