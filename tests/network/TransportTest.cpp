#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/socket.h>

#include <thread>

#include "network/transport/TcpSockTimer.h"
#include "network/transport/UdpSockTimer.h"
#include "tests/support/Sockets.h"
#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

using namespace std::chrono_literals;

struct Listener : SockTimerListener, test::Inbox<std::string> {
    void OnTimer(int id) override { Push(FormatString("timer %d", id)); }
    bool OnReceive(ByteView data, Endpoint from) override {
        Push(FormatString("%s from %d", AsText(data), from.port));
        return true;
    }
    void OnSocketError(SocketErrorCode code) override { Push(FormatString("error %d", code)); }
    void OnConnect(bool ok) override { Push(ok ? "connected" : "not connected"); }
    void OnUnsent(const std::vector<std::string>& texts) override { Push("unsent " + Join(texts, ",")); }
};

// A far end of ours on a port that is taken stops the test that wants it, and says which port.
TEST(UdpSocket, ATestPeerOnAPortThatIsTakenSaysSo) {
    const test::UdpPeer first;
    try {
        const test::UdpPeer second(first.Address());
        ADD_FAILURE() << "bound twice to " << first.Address().ToString();
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::address_in_use);
        EXPECT_NE(std::string(error.what()).find(first.Address().ToString()), std::string::npos) << error.what();
    }
}

// More than one call's worth, of mixed sizes: each arrives as a datagram of its own, in its order, also where the
// path refuses runs of equal datagrams sent as one message (the system does without checksums), the first refusal
// coming after a lone datagram sent in the same call.
TEST(UdpSocket, SendEachDeliversEveryDatagramAsItWas) {
    for (const int withoutChecksums : {0, 1}) {
        test::UdpPeer receiver;
        const UdpSocket sender = UdpSocket::Bind({kLoopbackAddress, 0});
        ASSERT_EQ(setsockopt(sender.Descriptor(), SOL_SOCKET, SO_NO_CHECK, &withoutChecksums, sizeof withoutChecksums),
                  0);
        std::vector<std::string> texts{"lone"};
        for (int round = 0; round < 8; ++round) {
            for (const size_t size : {1432, 1432, 1432, 700, 1432, 8, 8, 1, 1432})
                texts.push_back(std::string(size, static_cast<char>('!' + texts.size())));
        }
        std::vector<ByteView> views;
        for (const std::string& text : texts)
            views.push_back(AsBytes(text));
        errno = 0;
        ASSERT_TRUE(sender.SendEach(views, receiver.Address())) << withoutChecksums;
        for (const std::string& text : texts)
            EXPECT_EQ(receiver.Next(), text) << withoutChecksums;
        EXPECT_FALSE(sender.SendEach(views, {}));
    }
}

// More than one call's worth, to two destinations by turns, some with a header in front: each arrives whole at its own
// destination, in its order. One without a destination, and one that the system refuses in the middle of a call, are
// dropped as lone sends would drop them, and those after them still leave.
TEST(UdpSocket, SendEachToSendsEachToItsOwnDestinationInOrder) {
    test::UdpPeer receivers[2];
    const UdpSocket sender = UdpSocket::Bind({kLoopbackAddress, 0});
    const std::string header = "relay:";
    std::vector<std::string> payloads;
    std::vector<OutgoingDatagram> datagrams;
    for (size_t i = 0; i < 150; ++i)
        payloads.push_back(FormatString("datagram %d", static_cast<int>(i)) + std::string(i * 7, '.'));
    for (size_t i = 0; i < payloads.size(); ++i) {
        datagrams.push_back(
            {i % 3 == 0 ? AsBytes(header) : ByteView{}, AsBytes(payloads[i]), receivers[i % 2].Address()});
    }
    EXPECT_TRUE(sender.SendEachTo(datagrams));
    for (size_t i = 0; i < payloads.size(); ++i)
        EXPECT_EQ(receivers[i % 2].Next(), (i % 3 == 0 ? header : "") + payloads[i]) << i;

    // Without permission to broadcast, the system refuses the datagram when it comes to it.
    datagrams[5].destination = {};
    datagrams[40].destination = {kBroadcastAddress, 9};
    EXPECT_FALSE(sender.SendEachTo(datagrams));
    for (size_t i = 0; i < payloads.size(); ++i) {
        if (i == 5 || i == 40) continue;
        EXPECT_EQ(receivers[i % 2].Next(), (i % 3 == 0 ? header : "") + payloads[i]) << i;
    }
    EXPECT_EQ(receivers[0].Next(10ms), std::nullopt);
    EXPECT_EQ(receivers[1].Next(10ms), std::nullopt);
}

// A batch takes what is waiting up to its room, each datagram with its own sender, and says so when it was filled; a
// datagram longer than its room is skipped, as one read would skip it.
TEST(UdpSocket, ReceiveEachTakesWhatIsWaitingUpToItsRoom) {
    const UdpSocket receiver = UdpSocket::Bind({kLoopbackAddress, 0});
    const UdpSocket senders[] = {UdpSocket::Bind({kLoopbackAddress, 0}), UdpSocket::Bind({kLoopbackAddress, 0})};
    DatagramBatch batch(4, 64);
    EXPECT_EQ(receiver.ReceiveEach(batch), IoStatus::WouldBlock);
    EXPECT_TRUE(batch.Received().empty());
    EXPECT_FALSE(batch.WasFull());

    const std::vector<std::string> sent{"a", "bb", std::string(65, 'x'), "", "ccc", "dd"};
    for (size_t i = 0; i < sent.size(); ++i)
        ASSERT_TRUE(senders[i % 2].SendTo(AsBytes(sent[i]), receiver.LocalEndpoint()));
    ASSERT_TRUE(receiver.WaitReadable(1s));
    // Each text with the number of its sender.
    const auto texts = [&] {
        std::vector<std::string> found;
        for (const ReceivedDatagram& datagram : batch.Received()) {
            const bool first = datagram.sender == senders[0].LocalEndpoint();
            EXPECT_TRUE(first || datagram.sender == senders[1].LocalEndpoint());
            found.push_back(std::string(AsText(datagram.bytes)) + (first ? "@0" : "@1"));
        }
        return found;
    };
    ASSERT_EQ(receiver.ReceiveEach(batch), IoStatus::Ok);
    EXPECT_EQ(texts(), (std::vector<std::string>{"a@0", "bb@1", "@1"}));
    EXPECT_TRUE(batch.WasFull());
    ASSERT_EQ(receiver.ReceiveEach(batch), IoStatus::Ok);
    EXPECT_EQ(texts(), (std::vector<std::string>{"ccc@0", "dd@1"}));
    EXPECT_FALSE(batch.WasFull());
}

TEST(UdpSockTimer, TimersWakeTheThreadAndFollowTheClockEvenWithoutASocket) {
    Listener heard;
    UdpSockTimer transport(&heard);
    transport.Start("", 0);
    transport.StartTimer(1h, true);
    transport.StartTimer(1ms, false);
    EXPECT_EQ(heard.Next(), "timer 1");

    transport.StopTimer(transport.StartTimer(30min, false));
    Clock::Advance(2h);
    EXPECT_EQ(heard.Next(), "timer 0");
    EXPECT_EQ(heard.Next(), "timer 0");
    transport.Stop();
    EXPECT_FALSE(heard.Next({}));
    EXPECT_EQ(transport.TimerCount(), 1u);
}

TEST(UdpSockTimer, BindsTheNextFreePortAndOutlivesOddDatagrams) {
    test::UdpPeer peer({kLoopbackAddress, 5060});
    Listener heard;
    UdpSockTimer transport(&heard);
    transport.Start("127.0.0.1", 5060);
    EXPECT_FALSE(transport.Bind("192.0.2.1", 5060));
    ASSERT_TRUE(transport.Bind("127.0.0.1", 5060));
    EXPECT_EQ(transport.LocalPort(), 5061);

    EXPECT_TRUE(transport.SendTo(AsBytes("to a closed port"), "127.0.0.1", 9));
    EXPECT_FALSE(transport.SendTo(AsBytes("to nowhere"), "no address", 5060));
    EXPECT_TRUE(transport.Send("hello"));
    EXPECT_EQ(peer.Next(), "hello");

    // The most that one IPv4 datagram carries, as a SIP message may be.
    const std::string longest(65'535 - 20 - 8, 'x');
    for (const std::string& text : {std::string(), longest})
        peer.Send(text, peer.LastSender());
    EXPECT_EQ(heard.Next(), " from 5060");
    EXPECT_EQ(heard.Next(), longest + " from 5060");
}

// While lent, the socket is read on the borrower's thread alone, in order; its timers stay on the socket's thread.
TEST(UdpSockTimer, ALentSocketIsReadByTheBorrowerUntilGivenBack) {
    struct Where : Listener {
        void OnTimer(int) override { Push(Here("timer")); }
        bool OnReceive(ByteView data, Endpoint) override {
            Push(Here(AsText(data)));
            return true;
        }
        std::string Here(std::string_view what) const {
            return FormatString("%s %s", what, std::this_thread::get_id() == borrower ? "borrowed" : "own");
        }
        const std::thread::id borrower = std::this_thread::get_id();
    } heard;
    test::UdpPeer peer;
    UdpSockTimer transport(&heard, UdpSocket::Bind({kLoopbackAddress, 0}));
    transport.Start("", 0);
    const Endpoint address{kLoopbackAddress, transport.LocalPort()};
    transport.LendReading(true);

    for (const char* text : {"one", "two", "three"})
        peer.Send(text, address);
    transport.StartTimer(0us, false);
    EXPECT_EQ(heard.Next(), "timer own");
    std::vector<uint8_t> buffer(UdpSockTimer::kMaxDatagram);
    PollItem socket{transport.Descriptor()};
    ASSERT_TRUE(Poller::WaitUninterrupted({&socket, 1}, test::kPatience) && socket.readable);
    // A borrower may take the first alone, and the rest after it has answered.
    int received = 0;
    ASSERT_TRUE(transport.ReceiveLent(buffer, 1, &received));
    EXPECT_EQ(received, 1);
    EXPECT_EQ(heard.Drain(), std::vector<std::string>{"one borrowed"});
    ASSERT_TRUE(transport.ReceiveLent(buffer, UdpSockTimer::kDatagramsPerPass, &received));
    EXPECT_EQ(received, 2);
    EXPECT_EQ(heard.Drain(), (std::vector<std::string>{"two borrowed", "three borrowed"}));

    transport.LendReading(false);
    EXPECT_FALSE(transport.ReceiveLent(buffer));
    peer.Send("four", address);
    EXPECT_EQ(heard.Next(), "four own");
}

// A read that fails on the borrower's thread is reported by the socket's own thread, which then ends, as after a
// failure of its own. Here the borrower's buffer is not writable, a failure that the socket's thread would not meet.
TEST(UdpSockTimer, ABorrowersFailedReadIsReportedAndEndsTheSocket) {
    Listener heard;
    test::UdpPeer peer;
    UdpSockTimer transport(&heard, UdpSocket::Bind({kLoopbackAddress, 0}));
    transport.Start("", 0);
    transport.LendReading(true);
    peer.Send("unread", {kLoopbackAddress, transport.LocalPort()});

    const size_t size = 4096;
    void* const page = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    PollItem socket{transport.Descriptor()};
    ASSERT_TRUE(Poller::WaitUninterrupted({&socket, 1}, test::kPatience) && socket.readable);
    EXPECT_FALSE(transport.ReceiveLent({static_cast<uint8_t*>(page), size}));
    munmap(page, size);
    EXPECT_EQ(heard.Next(), FormatString("error %d", SocketErrorCode::Udp));
}

TEST(UdpSockTimer, OpenFailsOnAForeignAddressButStillRunsTimers) {
    Listener heard;
    UdpSockTimer transport(&heard);
    EXPECT_FALSE(transport.Open("", 0, "192.0.2.1", {}));
    EXPECT_EQ(transport.PublicAddress(), "0.0.0.0");
    transport.StartTimer(0us, false);
    EXPECT_EQ(heard.Next(), "timer 0");
}

TEST(TcpSockTimer, SendsInOrderAndHandsBackRecentTextsWhenTheServerLeaves) {
    const test::TcpServer server;
    Listener heard;
    TcpSockTimer transport(&heard, {}, true);
    const std::string large(8 << 20, 'x');
    transport.Send("first");
    transport.Send(large);
    transport.Send("third");
    transport.Start("localhost", server.Port());
    test::TcpPeer peer = server.Accept();
    EXPECT_EQ(heard.Next(), "connected");
    EXPECT_NE(transport.LocalPort(), 0);
    EXPECT_TRUE(peer.Read(large.size() + 10) == "first" + large + "third");

    Clock::Advance(25s);
    transport.Send("recent");
    EXPECT_EQ(peer.Read(6), "recent");
    peer.Send("bye");
    peer.Close();
    EXPECT_EQ(heard.Next(), FormatString("bye from %d", server.Port()));
    EXPECT_EQ(heard.Next(), "error 1");
    EXPECT_EQ(heard.Next(), "unsent recent");

    transport.StartTimer(1ms, false);
    EXPECT_EQ(heard.Next(), "timer 0");
}

TEST(TcpSockTimer, ReportsARefusalToItsListenerOrThroughStart) {
    Listener heard;
    TcpSockTimer transport(&heard, {}, true);
    transport.Start("127.0.0.1", 9);
    EXPECT_EQ(heard.Next(), "not connected");

    TcpSockTimer unheard(nullptr, {}, false);
    unheard.Start("127.0.0.1", 9);
    EXPECT_FALSE(unheard.IsConnected());
}

TEST(TcpSockTimer, ASilentServerHoldsUpNeitherTheTimersNorStop) {
    const test::TcpServer server;
    Listener heard;
    TcpSockTimer transport(&heard, {"TLSV1"}, true);
    transport.Start("127.0.0.1", server.Port());
    const test::TcpPeer peer = server.Accept();
    EXPECT_EQ(peer.Read(1), "\x16");  // A handshake record.
    transport.StartTimer(30s, false);
    Clock::Advance(30s);
    EXPECT_EQ(heard.Next(), "timer 0");
    transport.Stop();
    EXPECT_FALSE(heard.Next({}));
}

}  // namespace
}  // namespace ilumerio
