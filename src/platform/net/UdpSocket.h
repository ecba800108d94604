#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/net/Socket.h"

namespace ilumerio {

struct ReceivedDatagram {
    IoStatus status = IoStatus::Failed;
    std::span<uint8_t> bytes;  ///< The front of the caller's buffer. A datagram may be empty.
    Endpoint sender;

    explicit operator bool() const { return status == IoStatus::Ok; }
};

/// Room for the datagrams that one call of `UdpSocket::ReceiveEach` takes from the system.
class DatagramBatch {
public:
    static constexpr size_t kMaxCount = 64;

    /// For `count` datagrams, at most `kMaxCount`, of at most `longest` bytes each.
    DatagramBatch(size_t count, size_t longest) : m_Longest(longest), m_Buffer(std::min(count, kMaxCount) * longest) {}

    size_t Capacity() const { return m_Buffer.size() / m_Longest; }

    /// Those of the last call, each in its own part of the batch's buffer.
    std::span<const ReceivedDatagram> Received() const { return m_Received; }

    /// Whether the last call took as many as there is room for, so that more may be waiting.
    bool WasFull() const { return m_Taken == Capacity(); }

private:
    friend class UdpSocket;

    size_t m_Longest;
    std::vector<uint8_t> m_Buffer;
    std::vector<ReceivedDatagram> m_Received;
    size_t m_Taken = 0;
};

/// One datagram of `UdpSocket::SendEachTo`: its two parts, sent as one, and where it goes.
struct OutgoingDatagram {
    std::span<const uint8_t> header;
    std::span<const uint8_t> payload;
    Endpoint destination;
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

    /// Sends each datagram to its own destination, in their order, many in one call to the system. One that cannot
    /// leave is dropped as a lone send would drop it, and the rest go on. True when all of them left.
    bool SendEachTo(std::span<const OutgoingDatagram> datagrams) const;

    /// The next waiting datagram. Those too long for `buffer`, and ICMP reports about earlier sends, are skipped.
    ReceivedDatagram Receive(std::span<uint8_t> buffer) const;

    /// The waiting datagrams, as many as `batch` has room for, in one call to the system, skipped as by `Receive`.
    /// `WouldBlock` when none was waiting.
    IoStatus ReceiveEach(DatagramBatch& batch) const;

private:
    using Socket::Socket;
};

}  // namespace ilumerio
