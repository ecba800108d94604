/*
 * Measures what the transports add to bare sockets, and how a timer's cost grows with the number
 * pending. UDP is compared by round trips through an echo on each side, TCP by the time until a
 * local server has read the bytes sent. One template serves both TCP classes, which need only
 * `Start` and `Send`.
 */
#include "bench/Compare.h"
#include "bench/network/Echo.h"
#include "network/tcp/TCP.h"
#include "network/transport/TcpSockTimer.h"
#include "network/transport/UdpSockTimer.h"
#include "tests/support/Sockets.h"

namespace ilumerio {
namespace {

using namespace std::chrono_literals;

/// Microseconds to start and stop one timer among `pending` others, due in the middle of them.
double TimerCost(int pending) {
    UdpSockTimer transport;
    // The others fall due from one hour on, spread over two hours, so none is due during the
    // measurement and the new one lands midway: with 10 pending, number 5 is due at 2h.
    // Microseconds matter here, as whole hours would truncate, 2h * 3 / 10 giving 0h.
    for (int i = 0; i < pending; ++i)
        transport.StartTimer(1h + std::chrono::microseconds(2h) * i / pending, false);
    // Stopping the timer in the same pass keeps the number pending constant.
    return bench::Microseconds([&] { transport.StopTimer(transport.StartTimer(2h, false)); });
}

void CompareUdpEcho() {
    struct : SockTimerListener {
        void OnTimer(int) override {}
        void OnSocketError(SocketErrorCode) override {}
        bool OnReceive(ByteView data, Endpoint from) override { return transport.SendToAddress(from, data); }

        UdpSockTimer transport{this, UdpSocket::Bind({kLoopbackAddress, 0})};
    } echo;
    echo.transport.Start("", 0);
    const bench::UdpLoop bare(kLoopbackAddress);
    const UdpSocket socket = UdpSocket::Bind({});
    const Bytes datagram(500);
    const Endpoint ours{kLoopbackAddress, echo.transport.LocalPort()};
    bench::Compare(
        "UDP transport round trip, against a bare echo", "ratio <= 1.5",
        [&] { bench::RoundTrip(socket, datagram, ours); }, [&] { bench::RoundTrip(socket, datagram, bare.Address()); });
}

/// From `Send` until a silent server has the bytes, against a plain socket's write.
template <typename Connection>
void CompareQueuedWrite(const std::string& name, Connection& connection) {
    const test::TcpServer server;
    // Each connection is accepted before the next is opened, so that each server end is paired
    // with the right client.
    connection.Start("127.0.0.1", server.Port());
    const test::TcpPeer ourEnd = server.Accept();
    const TcpSocket plain = TcpSocket::BeginConnect({kLoopbackAddress, server.Port()});
    const test::TcpPeer plainEnd = server.Accept();
    const std::string text(500, 'x');
    bench::Compare(
        name + ": a queued write arrives, against a plain one", "ours < 1000 us",
        [&] {
            connection.Send(text);
            ourEnd.Read(text.size());
        },
        [&] {
            plain.Write(AsBytes(text));
            plainEnd.Read(text.size());
        });
}

}  // namespace
}  // namespace ilumerio

int main() {
    using namespace ilumerio;
    bench::Report("Start and stop a timer among 10,000, against 10", TimerCost(10'000), TimerCost(10), "us",
                  "ratio <= 2");
    CompareUdpEcho();
    TCP connection(nullptr);
    CompareQueuedWrite("TCP", connection);
    TcpSockTimer transport(nullptr, {}, false);
    CompareQueuedWrite("TcpSockTimer", transport);
}
