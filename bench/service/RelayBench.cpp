#include "bench/Compare.h"
#include "bench/network/Echo.h"
#include "service/relay/Relay.h"
#include "service/tunnel/TunnelServer.h"
#include "tests/xTunnel/TunnelReports.h"
#include "xTunnel/TunnelClient.h"
#include "xUtil/ByteWriter.h"

namespace ilumerio::service {
namespace {

using namespace std::chrono_literals;

constexpr char kKey[] = "0123456789abcdef";
constexpr uint16_t kTunnelPort = 4001;

/// That of tests/rig/isolate, since the service forwards nothing to loopback.
const uint32_t kAddress = ParseIPv4("10.99.0.1").value();
const Endpoint kRelay{kAddress, kRelayPort};

/// 20 ms of G.711 in RTP.
const Bytes kPayload(172);

Bytes Relayed(Endpoint destination) {
    return ByteWriter().Append(BuildRelayHeader(kKey, kRelay, destination)).Append(kPayload).Take();
}

void CompareRoundTrips() {
    const UdpSocket socket = UdpSocket::Bind({kAddress, 0});
    const Bytes answer = Relayed(socket.LocalEndpoint());
    const bench::UdpLoop peer(kAddress, [&](const UdpSocket& own, const auto&) { own.SendTo(answer, kRelay); });
    const Bytes question = Relayed(peer.Address());
    const bench::UdpLoop echo(kAddress);
    // A relayed round trip passes the relay twice, so it takes four hops and wakes four threads where an echo takes
    // two. A bare loop in the relay's place, reading as it reads and forwarding each datagram between the two ends,
    // does the same.
    const Endpoint client = socket.LocalEndpoint(), far = echo.Address();
    const bench::UdpLoop forwarder(
        kAddress,
        [&](const UdpSocket& own, const ReceivedDatagram& in) {
            own.SendTo(in.bytes, in.sender == client ? far : client);
        },
        bench::UdpLoop::Reading::InBatches);
    double relayed = INFINITY, bare = INFINITY, forwarded = INFINITY;
    for (int turn = 0; turn < 3; ++turn) {
        relayed = std::min(relayed, bench::Microseconds([&] { bench::RoundTrip(socket, question, kRelay); }));
        bare = std::min(bare, bench::Microseconds([&] { bench::RoundTrip(socket, kPayload, echo.Address()); }));
        forwarded =
            std::min(forwarded, bench::Microseconds([&] { bench::RoundTrip(socket, kPayload, forwarder.Address()); }));
    }
    bench::Report("Relayed round trip, against a bare UDP echo", relayed, bare, "us", "ratio <= 2.5");
    bench::Report("Relayed round trip, against a bare forwarder there", relayed, forwarded, "us", "ratio <= 1.25");

    test::TunnelReports reports;
    TunnelClient tunnel({FormatIPv4(kAddress), kTunnelPort}, &reports);
    tunnel.Start();
    tunnel.CreateVirtualConnection(FormatIPv4(kAddress), socket.LocalEndpoint().port, "bench");
    tunnel.SetDestination(0, FormatIPv4(kAddress), echo.Address().port);
    if (reports.Next() != "established" || !reports.Next().value().starts_with("created")) std::abort();
    const Endpoint entrance{kAddress, static_cast<uint16_t>(tunnel.GetLocalUdpPort())};
    bench::Report("Tunnelled round trip, against a bare UDP echo",
                  bench::Microseconds([&] { bench::RoundTrip(socket, kPayload, entrance); }), bare, "us",
                  "ours <= reference + 2000 us");
}

/// Thousands of datagrams a second that come out of `forwarder` while two threads flood it; the best of three. Returns
/// once what was still queued has come out, so that it is not counted for the next forwarder.
double Rate(Endpoint forwarder, Endpoint sink, const std::atomic<int>& arrived) {
    const auto flood = [&](const std::stop_token& stop) {
        const UdpSocket socket = UdpSocket::Bind({});
        for (const Bytes datagram = Relayed(sink); !stop.stop_requested();)
            socket.SendTo(datagram, forwarder);
    };
    std::jthread senders[] = {std::jthread(flood), std::jthread(flood)};
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const int before = arrived;
        std::this_thread::sleep_for(200ms);
        const int count = arrived - before;
        best = std::max<double>(best, count / ((std::chrono::steady_clock::now() - start) / 1.0ms));
    }
    for (std::jthread& sender : senders) {
        sender.request_stop();
        sender.join();
    }
    for (int seen = -1; seen != arrived;) {
        seen = arrived;
        std::this_thread::sleep_for(20ms);
    }
    return best;
}

void CompareRates() {
    std::atomic<int> arrived = 0;
    const bench::UdpLoop sink(
        kAddress, [&](const auto&, const auto&) { ++arrived; }, bench::UdpLoop::Reading::InBatches);
    const Endpoint target = sink.Address();
    const bench::UdpLoop bare(
        kAddress, [&](const UdpSocket& own, const auto& in) { own.SendTo(in.bytes, target); },
        bench::UdpLoop::Reading::InBatches);
    double ours = 0, reference = 0;
    for (int turn = 0; turn < 3; ++turn) {
        reference = std::max(reference, Rate(bare.Address(), target, arrived));
        ours = std::max(ours, Rate(kRelay, target, arrived));
    }
    bench::Report("Relay's datagrams, against a bare receive-and-send loop", ours, reference, "k/s", "ratio >= 0.7");
}

}  // namespace
}  // namespace ilumerio::service

int main() {
    using namespace ilumerio::service;
    const AddressPolicy policy(kAddress, true);
    const Relay relay(policy, kKey);
    const TunnelServer tunnel(policy, kTunnelPort);
    CompareRoundTrips();
    CompareRates();
}
