#pragma once

#include <atomic>
#include <string>

#include "platform/net/UdpSocket.h"
#include "xUtil/Bytes.h"
#include "xUtil/sync/MultimediaTimer.h"

namespace ilumerio {

/// The UDP socket of a media path, with an optional keep-alive. It has no thread, and its receive does not block.
/// Between `Open` and `Close`, which are the owner's, any thread may call.
class Udp final : private MultimediaTimer {
public:
    /// The size of a receive buffer that holds any datagram of ours.
    static constexpr size_t kMaxDatagram = 8092;

    /// An empty address means any, and port 0 lets the system choose.
    Udp(std::string localAddress, int localPort);

    /// Takes a bound socket.
    explicit Udp(UdpSocket socket);
    ~Udp() override;

    /// True at once when there is a socket. A port in use is tried five times, 100 ms apart.
    bool Open();

    /// Also ends the keep-alive, for good.
    void Close();

    ReceivedDatagram RecvFrom(std::span<uint8_t> buffer) const { return m_Socket.Receive(buffer); }
    bool WaitReadable(std::chrono::microseconds timeout) const { return m_Socket.WaitReadable(timeout); }

    bool SendTo(ByteView data, Endpoint destination) const { return m_Socket.SendTo(data, destination); }
    bool SendText(std::string_view text, Endpoint destination) const { return SendTo(AsBytes(text), destination); }

    /// While it is on, CR LF goes to `destination` every ten seconds.
    void SetKeepAlive(Endpoint destination, bool on);

    /// For a `Poller` and for the socket's options.
    const UdpSocket& GetSocket() const { return m_Socket; }
    uint16_t LocalPort() const { return m_Socket.LocalEndpoint().port; }

private:
    bool CreateAndBind();
    bool OnTimer() override;

    const std::string m_LocalAddress;
    const int m_LocalPort = 0;
    UdpSocket m_Socket;
    std::atomic<Endpoint> m_KeepAliveDestination;
};

}  // namespace ilumerio
