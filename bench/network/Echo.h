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

    /// One datagram a read until a read finds none, or up to 16 a read, waiting as soon as a read was not filled, as
    /// the relay reads.
    enum class Reading { OneByOne, InBatches };

    static void Echo(const UdpSocket& socket, const ReceivedDatagram& datagram) {
        socket.SendTo(datagram.bytes, datagram.sender);
    }

    explicit UdpLoop(uint32_t address, Handler handle = Echo, Reading reading = Reading::OneByOne)
        : m_Socket(UdpSocket::Bind({address, 0})),
          m_Thread([this, handle, reading](const std::stop_token& stop) { Run(stop, handle, reading); }) {}

    Endpoint Address() const { return m_Socket.LocalEndpoint(); }

private:
    void Run(const std::stop_token& stop, const Handler& handle, Reading reading) const {
        if (reading == Reading::InBatches) {
            DatagramBatch batch(16, 2048);
            while (!stop.stop_requested()) {
                m_Socket.ReceiveEach(batch);
                for (const ReceivedDatagram& datagram : batch.Received())
                    handle(m_Socket, datagram);
                if (!batch.WasFull()) m_Socket.WaitReadable(kWait);
            }
            return;
        }
        std::array<uint8_t, 2048> buffer;
        while (!stop.stop_requested()) {
            if (const ReceivedDatagram datagram = m_Socket.Receive(buffer)) {
                handle(m_Socket, datagram);
            } else {
                m_Socket.WaitReadable(kWait);
            }
        }
    }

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
