#pragma once

#include <array>
#include <functional>
#include <thread>

#include "platform/net/UdpSocket.h"
#include "xUtil/Bytes.h"

namespace ilumerio::bench {

inline constexpr std::chrono::milliseconds kWait{100};

/// A bare loop that receives on its own thread and hands each datagram on; by default back to its sender.
class UdpLoop {
public:
    using Handler = std::function<void(const UdpSocket&, const ReceivedDatagram&)>;

    static void Echo(const UdpSocket& socket, const ReceivedDatagram& datagram) {
        socket.SendTo(datagram.bytes, datagram.sender);
    }

    explicit UdpLoop(uint32_t address, Handler handle = Echo)
        : m_Socket(UdpSocket::Bind({address, 0})), m_Thread([this, handle](const std::stop_token& stop) {
              std::array<uint8_t, 2048> buffer;
              while (!stop.stop_requested()) {
                  if (const ReceivedDatagram datagram = m_Socket.Receive(buffer)) {
                      handle(m_Socket, datagram);
                  } else {
                      m_Socket.WaitReadable(kWait);
                  }
              }
          }) {}

    Endpoint Address() const { return m_Socket.LocalEndpoint(); }

private:
    UdpSocket m_Socket;
    std::jthread m_Thread;
};

inline void RoundTrip(const UdpSocket& socket, ByteView datagram, Endpoint destination) {
    std::array<uint8_t, 2048> buffer;
    socket.SendTo(datagram, destination);
    socket.WaitReadable(kWait);
    socket.Receive(buffer);
}

}  // namespace ilumerio::bench
