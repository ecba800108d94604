/*
 * Tests address parsing, the client that asks a reflector for its public address, the choice and
 * ownership of local ports, and the datagrams that keep a port open, over loopback sockets. The
 * tests advance the clock themselves, so waits of seconds need not be sat through. Where a call
 * blocks for a reply, it runs in a std::async task while the test plays the server.
 */
#include <gtest/gtest.h>

#include <future>

#include "network/Udp.h"
#include "network/nat/Ports.h"
#include "network/nat/RawUdpSender.h"
#include "platform/system/Clock.h"
#include "tests/support/Sockets.h"
#include "xUtil/text/Coding.h"

namespace ilumerio {
namespace {

using namespace std::chrono_literals;

constexpr char kKey[] = "0123456789abcdef";

// Tries to bind the port; the temporary socket closes before the caller goes on, so the check does
// not hold the port itself.
bool IsFree(int port) {
    return static_cast<bool>(UdpSocket::Bind(Endpoint::From("127.0.0.1", port)));
}

TEST(Endpoint, ParsesOnlyWholeAddressesAndPorts) {
    EXPECT_EQ(Endpoint::From("192.168.0.255", 65535).ToString(), "192.168.0.255:65535");
    EXPECT_EQ(Endpoint::Parse("", 5), (Endpoint{kAnyAddress, 5}));
    for (const char* text : {"10.1", "1.2.3.256", "1.2.3.4.", "1..3.4", " 1.2.3.4", "-1.2.3.4", "host"})
        EXPECT_FALSE(Endpoint::Parse(text, 1)) << text;
    EXPECT_FALSE(Endpoint::Parse("1.2.3.4", -1));
    EXPECT_FALSE(Endpoint::Parse("1.2.3.4", 65536));
}

TEST(Reflector, TheRequestIsWhatOpensslMakesOfTheHeaderTwice) {
    const std::string header = "cf1e7a302c9b783a43b8cfd1950abc93a3cc7c539b962e6f";
    EXPECT_EQ(HexEncode(ReflectorClient({"10.0.0.1", 4000, kKey}).BuildRequest()), header + header);
    // The key given here is longer than kKey but starts with its 16 characters, and the equal
    // header shows that the rest does not count.
    EXPECT_EQ(HexEncode(BuildRelayHeader("0123456789abcdef and more", {0x0A000001, 4000}, RelayHeader::kReflect)),
              header);
}

TEST(Reflector, OnlyAReplyOfTheRightSizeFromTheServerCounts) {
    test::UdpPeer server({kLoopbackAddress, kRelayPort});
    const test::UdpPeer stranger({kLoopbackAddress + 1, kRelayPort});
    const auto reply = [](Endpoint source) {
        return std::string(AsText(ReflectorReply::Encode(source, SbcCipher(kKey))));
    };
    Ports ports({"127.0.0.1", kRelayPort, kKey});
    auto port = std::async(std::launch::async, [&] { return ports.Get("127.0.0.1", true); });

    ASSERT_TRUE(server.Next());
    stranger.Send(reply({1, 1}), server.LastSender());
    server.Send(reply({2, 2}) + reply({2, 2}), server.LastSender());
    server.Send(reply({0xC0A80102, 15000}), server.LastSender());
    EXPECT_EQ(port.get(), server.LastSender().port);
    EXPECT_EQ(ports.PublicAddress(), "192.168.1.2");
    EXPECT_EQ(ports.PublicPort(), 15000);
}

TEST(Reflector, SilenceTakesTwentyRequestsAndIsNoFailure) {
    test::UdpPeer server({kLoopbackAddress, kRelayPort});
    Ports ports({"127.0.0.1", kRelayPort, kKey});
    const auto start = Clock::now();
    // Without std::launch::async the task could be deferred, and wait_for would then never report
    // it ready.
    auto port = std::async(std::launch::async, [&] { return ports.Get("127.0.0.1", true); });
    test::Eventually([&] {
        Clock::Advance(20ms);
        return port.wait_for(0s) == std::future_status::ready;
    });
    // Twenty requests over at least 4 s come to 200 ms or more for each on average.
    EXPECT_GE(Clock::now() - start, 4s);
    EXPECT_GT(port.get(), 0);
    EXPECT_FALSE(ports.Mapping().IsKnown());
    int requests = 0;
    while (server.Next({}))
        ++requests;
    EXPECT_EQ(requests, 20);
}

TEST(Ports, HoldsEvenPortsUntilItEndsOrHandsOneOver) {
    int first = 0, second = 0, single = 0;
    UdpSocket kept;
    {
        Ports ports;
        ASSERT_TRUE(ports.Get("127.0.0.1", &first, &second));
        single = ports.Get("127.0.0.1", false);
        for (const int port : {first, second, single}) {
            EXPECT_TRUE(port % 2 == 0 && port >= 15000 && port <= 24198) << port;
            EXPECT_FALSE(IsFree(port));
        }
        // Moves the single port's socket out, so that it stays bound when ports ends, while first
        // and second are freed.
        kept = ports.ReleaseSocket();
        EXPECT_EQ(ports.Get("192.0.2.1", false), -1);
        EXPECT_FALSE(ports.Get("127.0.0.1", nullptr, &second));
    }
    EXPECT_EQ(kept.LocalEndpoint().port, single);

    Ports again;
    // Fails because kept still holds single; that the next call gets first shows that the failed
    // one did not hold on to it.
    EXPECT_FALSE(again.Rebind("127.0.0.1", first, single));
    EXPECT_TRUE(again.Rebind("127.0.0.1", first, second));
    EXPECT_FALSE(IsFree(second));
}

TEST(Ports, TheSearchStepsOverTakenPortsAndGivesUpAfterAHundred) {
    std::vector<UdpSocket> sockets;
    // Takes the 100 even ports from 16000 to 16198, with each search starting again at 16000.
    for (int port = 16000; port < 16200; port += 2) {
        sockets.push_back(BindFreePort({kLoopbackAddress, 16000}, 2));
        ASSERT_EQ(sockets.back().LocalEndpoint().port, port);
    }
    EXPECT_GT(BindFreePort({kLoopbackAddress, 16000}, 2).LocalEndpoint().port, 30000);
}

TEST(KeepAlives, LeaveFromThePortThatTheyKeepOpen) {
    test::UdpPeer peer;
    EXPECT_FALSE(Udp("127.0.0.1", peer.Address().port).Open());
    Udp udp("127.0.0.1", 6000);
    ASSERT_TRUE(udp.Open());
    udp.SetKeepAlive(peer.Address(), true);
    Clock::Advance(10s);
    EXPECT_EQ(peer.Next(), "\r\n");
    // Stopped here so that the peer's next datagrams are the probes alone.
    udp.SetKeepAlive({}, false);

    RawUdpSender probes(udp.GetSocket(), peer.Address());
    probes.Start();
    for (int probe = 0; probe < 2; ++probe) {
        Clock::Advance(2s);
        EXPECT_EQ(peer.Next(), "0123456789");
        EXPECT_EQ(peer.LastSender().port, 6000);
    }
}

}  // namespace
}  // namespace ilumerio
