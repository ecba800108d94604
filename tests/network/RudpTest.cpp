#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "network/rudp/RudpConnection.h"
#include "tests/support/Waiting.h"

namespace ilumerio {
namespace {

TEST(RudpWindow, CarriesShuffledSegmentsAcrossFourGibibytes) {
    constexpr int64_t kStart = (int64_t{1} << 32) - 5000;
    RudpSendWindow sent(1000, kStart);
    RudpReceiveWindow received(1000, kStart);
    std::mt19937 random(1);
    Bytes source(20'000);
    std::ranges::generate(source, std::ref(random));
    Bytes result(source.size());

    for (size_t written = 0, read = 0; read < source.size();) {
        written += sent.Write(ByteView(source).subspan(written));
        while (sent.TakeSegment(90, received.AckPosition() + static_cast<int64_t>(received.FreeSpace()))) {
        }
        std::vector segments(sent.InFlight().begin(), sent.InFlight().end());
        std::ranges::shuffle(segments, random);
        segments.resize(segments.size() - segments.size() / 3);
        for (const RudpSegment& segment : segments) {
            Bytes payload(segment.length);
            sent.CopyOut(segment.position, payload);
            received.Store(received.AbsoluteOf(static_cast<uint32_t>(segment.position)), payload);
        }
        const int64_t ack = sent.AbsoluteOf(static_cast<uint32_t>(received.AckPosition()));
        if (sent.IsNewAck(ack)) sent.AckTo(ack);
        read += received.Read(std::span(result).subspan(read, std::min<size_t>(700, source.size() - read)));
    }
    EXPECT_EQ(result, source);
    EXPECT_FALSE(received.Store(received.AckPosition() + 999, Bytes(1)));
}

TEST(RudpCongestion, ABackOffLastsUntilTheNextNewAcknowledgement) {
    using namespace std::chrono_literals;
    RudpCongestion congestion;
    for (int i = 0; i < 100; ++i)
        congestion.OnRoundTrip(1ms);
    const RudpCongestion::Duration steady = congestion.Timeout();

    // A lossy path: each loss is repaired, and between two of them only one round trip can be measured.
    for (int loss = 0; loss < 1000; ++loss) {
        congestion.BackOff();
        EXPECT_EQ(congestion.Timeout(), 2 * steady);
        congestion.OnNewAck();
        congestion.OnRoundTrip(1ms);
    }
    EXPECT_EQ(congestion.Timeout(), steady);

    // A peer that has gone: its timeout keeps doubling, until it is given up.
    int backOffs = 0;
    for (; !congestion.HasBackedOffFully(); ++backOffs)
        congestion.BackOff();
    EXPECT_EQ(backOffs, 9);
    congestion.OnNewAck();
    EXPECT_EQ(congestion.Timeout(), steady);
}

TEST(RudpConnection, BytesOutliveThePeersCloseButNotOurOwn) {
    RudpConnection passive(
        {.localAddress = "127.0.0.1", .localPort = 5000, .peerHost = "127.0.0.1", .peerPort = 9, .blocking = false});
    RudpConnection active({.localAddress = "127.0.0.1", .peerHost = "127.0.0.1", .peerPort = 5000});
    ASSERT_TRUE(passive.Accept());
    ASSERT_TRUE(active.Connect());
    ASSERT_TRUE(active.WriteAll(AsBytes("last words")) && active.WaitAllAcked());
    active.Close();
    ASSERT_TRUE(test::Eventually([&] { return passive.State() == RudpState::Closed; }));
    EXPECT_TRUE(passive.ClosedOrderly());

    Bytes buffer(4);
    EXPECT_TRUE(passive.ReadAll(buffer));
    EXPECT_EQ(AsText(buffer), "last");
    passive.Close();
    EXPECT_EQ(passive.Read(buffer), -1);
}

}  // namespace
}  // namespace ilumerio
