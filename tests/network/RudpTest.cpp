#include <gtest/gtest.h>

#include <atomic>
#include <functional>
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

/// Stands between two ends on loopback and shows `look` every datagram before passing it on: `look` may drop it.
class Forwarder {
public:
    using Look = std::function<bool(bool fromSender, ByteView datagram)>;

    Forwarder(uint16_t port, Endpoint senderAt, Endpoint receiverAt, Look look)
        : m_Socket(UdpSocket::Bind(Endpoint::From("127.0.0.1", port))) {
        m_Socket.SetReceiveBufferSize(4 << 20);
        m_Thread = std::jthread([this, senderAt, receiverAt, look = std::move(look)](const std::stop_token& stop) {
            std::array<uint8_t, 2048> buffer;
            while (!stop.stop_requested()) {
                PollItem item{m_Socket.Descriptor()};
                if (!Poller::WaitUninterrupted({&item, 1}, std::chrono::milliseconds(10))) continue;
                while (const ReceivedDatagram datagram = m_Socket.Receive(buffer)) {
                    const bool fromSender = datagram.sender == senderAt;
                    if (look(fromSender, datagram.bytes))
                        m_Socket.SendTo(datagram.bytes, fromSender ? receiverAt : senderAt);
                }
            }
        });
    }

    bool IsBound() const { return static_cast<bool>(m_Socket); }

private:
    UdpSocket m_Socket;
    std::jthread m_Thread;
};

/// Two ends on loopback that reach each other only through a forwarder at `port`, which shows `look` each datagram:
/// the receiving end, at the port after it, accepts without waiting, and the sending end, at the one after that,
/// connects. `settings` gives what else the two share, such as a key or the window size.
struct ForwardedEnds {
    ForwardedEnds(uint16_t port, const RudpSettings& settings, Forwarder::Look look)
        : forwarder(std::in_place, port, Loopback(port + 2), Loopback(port + 1), std::move(look)),
          receiving(End(settings, port, port + 1, false)),
          sending(End(settings, port, port + 2, true)) {}

    /// Names the step that failed: outside a network namespace of its own, another program may hold the port.
    testing::AssertionResult Connect() {
        if (!forwarder->IsBound()) return testing::AssertionFailure() << "the forwarder cannot bind its port";
        if (!receiving.Accept()) return testing::AssertionFailure() << "the receiving end does not accept";
        if (!sending.Connect()) return testing::AssertionFailure() << "the sending end does not connect";
        return testing::AssertionSuccess();
    }

    std::optional<Forwarder> forwarder;
    RudpConnection receiving;
    RudpConnection sending;

private:
    static Endpoint Loopback(int port) { return Endpoint::From("127.0.0.1", static_cast<uint16_t>(port)); }
    static RudpSettings End(RudpSettings settings, int forwarderPort, int port, bool blocking) {
        settings.localAddress = settings.peerHost = "127.0.0.1";
        settings.localPort = port;
        settings.peerPort = forwarderPort;
        settings.blocking = blocking;
        return settings;
    }
};

/// The fields of a datagram in clear with its RTP header.
RudpPacketType TypeOf(ByteView datagram) {
    return static_cast<RudpPacketType>(datagram[31] & 0x0F);
}
uint32_t FreeSpaceOf(ByteView datagram) {
    return datagram[28] << 16 | datagram[29] << 8 | datagram[30];
}
uint32_t PositionOf(ByteView datagram) {
    return static_cast<uint32_t>(datagram[16] << 24 | datagram[17] << 16 | datagram[18] << 8 | datagram[19]);
}
size_t PayloadSizeOf(ByteView datagram) {
    return datagram.size() - 32 - (datagram[31] >> 4);
}

TEST(RudpConnection, EachDatagramLeavesInTheOrderItWasMade) {
    // The sending end's writer and socket thread both make and send datagrams. Between the two ends, a forwarder
    // notes the RTP sequence number of every datagram of the sending end: it may skip one that was lost, but never
    // goes back.
    std::vector<uint16_t> sequence;
    ForwardedEnds ends(5011, {.key = "0123456789abcdef"}, [&](bool fromSender, ByteView bytes) {
        if (fromSender && bytes.size() >= 4) sequence.push_back(static_cast<uint16_t>(bytes[2] << 8 | bytes[3]));
        return true;
    });
    ASSERT_TRUE(ends.Connect());

    Bytes sent(4 << 20);
    std::iota(sent.begin(), sent.end(), uint8_t{0});
    std::jthread writer([&] { EXPECT_TRUE(ends.sending.WriteAll(sent)); });
    Bytes received(sent.size());
    ASSERT_TRUE(ends.receiving.ReadAll(received));
    EXPECT_EQ(received, sent);
    writer.join();
    ends.forwarder.reset();

    ASSERT_GT(sequence.size(), sent.size() / RudpPacket::kMaxPayload);
    for (size_t i = 1; i < sequence.size(); ++i) {
        const auto step = static_cast<uint16_t>(sequence[i] - sequence[i - 1]);
        ASSERT_TRUE(step >= 1 && step < 0x8000) << "datagram " << i << " was made before the one ahead of it";
    }
}

TEST(RudpConnection, ALostWindowUpdateIsRepairedBeforeTheNextKeepAlive) {
    // The receiver lets its window fill, and then reads all of it at once: the datagrams that tell of the room are
    // lost, and nothing of the sender's is in flight to be acknowledged. The keep-alive, 10 s later, would repair it.
    // Either end repairs it alone: the receiver repeats its news of room while the sender's probes of the full window
    // are lost too, and the sender's probe draws the news while the receiver's repeats are lost.
    struct Loss {
        int updates;              ///< Datagrams of the receiver's that tell of room.
        bool probes;              ///< Every probe of the sender's.
        bool updatesUntilProbed;  ///< The updates are lost only until a probe passes.
    };
    for (const Loss loss :
         {Loss{1, false, false}, Loss{4, false, false}, Loss{1, true, false}, Loss{10, false, true}}) {
        SCOPED_TRACE(testing::Message() << loss.updates << (loss.probes ? ", probes lost" : "")
                                        << (loss.updatesUntilProbed ? ", until probed" : ""));
        std::atomic<int> toLose = 0;
        std::atomic<int> keepAlives[2] = {0, 0};
        int64_t sentEnd = 0;
        ForwardedEnds ends(5021, {.windowSize = 16384}, [&](bool fromSender, ByteView bytes) {
            if (TypeOf(bytes) == RudpPacketType::Probe) ++keepAlives[fromSender];
            if (fromSender) {
                if (TypeOf(bytes) != RudpPacketType::Data || PayloadSizeOf(bytes) == 0) return true;
                // A probe repeats the last byte that the receiver has.
                const int64_t position = PositionOf(bytes);
                const bool probe = PayloadSizeOf(bytes) == 1 && position + 1 == sentEnd;
                sentEnd = std::max<int64_t>(sentEnd, position + static_cast<int64_t>(PayloadSizeOf(bytes)));
                if (probe && loss.updatesUntilProbed) toLose = 0;
                return !(probe && loss.probes);
            }
            if (FreeSpaceOf(bytes) == 0) return true;
            int left = toLose;
            while (left > 0 && !toLose.compare_exchange_weak(left, left - 1)) {
            }
            return left == 0;
        });
        ASSERT_TRUE(ends.Connect());
        RudpConnection& receiving = ends.receiving;
        RudpConnection& sending = ends.sending;

        Bytes sent(100'000);
        std::iota(sent.begin(), sent.end(), uint8_t{7});
        std::jthread writer([&] { EXPECT_TRUE(sending.WriteAll(sent)); });
        // Past the first keep-alives of both ends, which come soon after the start.
        ASSERT_TRUE(receiving.WaitAvailable(sent.size()));
        ASSERT_TRUE(test::Eventually([&] { return keepAlives[0] >= 2 && keepAlives[1] >= 1; }));
        ASSERT_TRUE(test::Eventually([&] { return sending.InFlightBytes() == 0; }));
        keepAlives[0] = keepAlives[1] = 0;
        toLose = loss.updates;

        Bytes received(sent.size());
        ASSERT_TRUE(receiving.ReadAll(received));
        EXPECT_EQ(received, sent);
        if (!loss.updatesUntilProbed) {
            EXPECT_EQ(toLose, 0);
        }
        EXPECT_EQ(keepAlives[0] + keepAlives[1], 0) << "the transfer waited for the keep-alive";
    }
}

}  // namespace
}  // namespace ilumerio
