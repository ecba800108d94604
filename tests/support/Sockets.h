#pragma once

#include <sys/socket.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/net/TcpSocket.h"
#include "platform/net/UdpSocket.h"
#include "tests/support/Waiting.h"
#include "xUtil/Bytes.h"

/// The far ends of sockets under test. Their calls wait, and give up after `kPatience`.
namespace ilumerio::test {

/// A socket that could not be had ends the test or benchmark at once, saying why: on a port that is taken, it would
/// otherwise pass or fail for a reason of its own.
template <typename Held>
Held Opened(Held socket, Endpoint local) {
    if (!socket) throw std::system_error(errno, std::generic_category(), "no socket on " + local.ToString());
    return socket;
}

class UdpPeer {
public:
    explicit UdpPeer(Endpoint local = {kLoopbackAddress, 0}) : m_Socket(Opened(UdpSocket::Bind(local), local)) {}

    Endpoint Address() const { return m_Socket.LocalEndpoint(); }
    const UdpSocket& GetSocket() const { return m_Socket; }
    Endpoint LastSender() const { return m_LastSender; }

    void Send(std::string_view text, Endpoint destination) const { m_Socket.SendTo(AsBytes(text), destination); }

    std::optional<std::string> Next(std::chrono::milliseconds patience = kPatience) {
        Bytes buffer(65536);
        m_Socket.WaitReadable(patience);
        const ReceivedDatagram datagram = m_Socket.Receive(buffer);
        if (!datagram) return std::nullopt;
        m_LastSender = datagram.sender;
        return std::string(AsText(datagram.bytes));
    }

private:
    UdpSocket m_Socket;
    Endpoint m_LastSender;
};

class TcpPeer {
public:
    explicit TcpPeer(TcpSocket socket = {}) : m_Socket(std::move(socket)) {}

    void Send(std::string_view text) const {
        Eventually([&] {
            const IoResult result = m_Socket.Write(AsBytes(text));
            text.remove_prefix(result.size);
            return text.empty() || result.status == IoStatus::Failed;
        });
    }

    /// Fewer when the connection ends first.
    std::string Read(size_t count) const {
        Bytes bytes(count);
        size_t size = 0;
        while (size < count && m_Socket.WaitReadable(kPatience)) {
            const IoResult result = m_Socket.Read(std::span(bytes).subspan(size));
            if (!result) break;
            size += result.size;
        }
        return std::string(AsText(bytes).substr(0, size));
    }

    void Close() { m_Socket.Close(); }
    /// Ends the connection at once, with a reset in place of the stream's end.
    void Reset() {
        const linger abort{.l_onoff = 1, .l_linger = 0};
        setsockopt(m_Socket.Descriptor(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        m_Socket.Close();
    }

private:
    TcpSocket m_Socket;
};

/// Listens on loopback.
class TcpServer {
public:
    uint16_t Port() const { return m_Listener.LocalEndpoint().port; }

    TcpPeer Accept() const {
        m_Listener.WaitReadable(kPatience);
        return TcpPeer(m_Listener.Accept());
    }

private:
    TcpListener m_Listener = Opened(TcpListener::Listen({kLoopbackAddress, 0}), {kLoopbackAddress, 0});
};

}  // namespace ilumerio::test
