#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <random>
#include <thread>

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

TEST(RudpConnection, EachDatagramLeavesInTheOrderItWasMade) {
    // The sending end's writer and socket thread both make and send datagrams. Between the two ends, a forwarder
    // notes the RTP sequence number of every datagram of the sending end: it may skip one that was lost, but never
    // goes back.
    const Endpoint between = Endpoint::From("127.0.0.1", 5011);
    const Endpoint receiverAt = Endpoint::From("127.0.0.1", 5012);
    const Endpoint senderAt = Endpoint::From("127.0.0.1", 5013);
    const UdpSocket forwarder = UdpSocket::Bind(between);
    ASSERT_TRUE(forwarder);
    forwarder.SetReceiveBufferSize(4 << 20);
    std::atomic<bool> done = false;
    std::vector<uint16_t> sequence;
    std::jthread forwarding([&] {
        std::array<uint8_t, 2048> buffer;
        while (!done) {
            PollItem item{forwarder.Descriptor()};
            if (!Poller::WaitUninterrupted({&item, 1}, std::chrono::milliseconds(10))) continue;
            while (const ReceivedDatagram datagram = forwarder.Receive(buffer)) {
                const bool fromSender = datagram.sender == senderAt;
                if (fromSender && datagram.bytes.size() >= 4)
                    sequence.push_back(static_cast<uint16_t>(datagram.bytes[2] << 8 | datagram.bytes[3]));
                forwarder.SendTo(datagram.bytes, fromSender ? receiverAt : senderAt);
            }
        }
    });
    const RudpSettings settings{
        .localAddress = "127.0.0.1", .peerHost = "127.0.0.1", .peerPort = 5011, .key = "0123456789abcdef"};
    RudpSettings receiverSettings = settings;
    receiverSettings.localPort = 5012;
    receiverSettings.blocking = false;
    RudpSettings senderSettings = settings;
    senderSettings.localPort = 5013;
    RudpConnection receiving(receiverSettings);
    RudpConnection sending(senderSettings);
    ASSERT_TRUE(receiving.Accept());
    ASSERT_TRUE(sending.Connect());

    Bytes sent(4 << 20);
    std::iota(sent.begin(), sent.end(), uint8_t{0});
    std::jthread writer([&] { EXPECT_TRUE(sending.WriteAll(sent)); });
    Bytes received(sent.size());
    ASSERT_TRUE(receiving.ReadAll(received));
    EXPECT_EQ(received, sent);
    writer.join();
    done = true;
    forwarding.join();

    ASSERT_GT(sequence.size(), sent.size() / RudpPacket::kMaxPayload);
    for (size_t i = 1; i < sequence.size(); ++i) {
        const auto step = static_cast<uint16_t>(sequence[i] - sequence[i - 1]);
        ASSERT_TRUE(step >= 1 && step < 0x8000) << "datagram " << i << " was made before the one ahead of it";
    }
}

}  // namespace
}  // namespace ilumerio
