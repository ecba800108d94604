#include "network/tcp/TCP.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <fstream>
#include <thread>

#include "tests/support/Sockets.h"
#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

struct Handler : ProtocolHandler, test::Inbox<std::string> {
    void OnConnected(TCP&) override { Push("connected"); }
    void OnConnectFailed(TCP&) override { Push("failed"); }
    void OnSocketError(TCP&) override { Push("error"); }
    bool OnData(TCP&, std::string_view data, bool closed) override {
        if (data == "release") TCP::Release(std::move(connection));
        Push(closed ? "closed" : std::string(data));
        return true;
    }

    void Connect(const std::string& host, int port, TlsOptions tls = {},
                 std::optional<Clock::duration> idleLimit = {}) {
        connection = std::make_unique<TCP>(this, std::move(tls), false, idleLimit);
        connection->Send("early");
        connection->Start(host, port);
    }

    std::unique_ptr<TCP> connection;
};

TEST(Tcp, CarriesBothWaysAndReportsTheEndOnce) {
    const test::TcpServer server;
    Handler handler;
    handler.Connect("127.0.0.1", server.Port());
    test::TcpPeer peer = server.Accept();
    EXPECT_EQ(handler.Next(), "connected");
    EXPECT_EQ(peer.Read(5), "early");
    handler.connection->Send("late");
    EXPECT_EQ(peer.Read(4), "late");
    peer.Send("answer");
    peer.Close();
    EXPECT_EQ(handler.Next(), "answer");
    EXPECT_EQ(handler.Next(), "closed");
    handler.connection.reset();
    EXPECT_FALSE(handler.Next({}));
}

TEST(Tcp, FailsToConnect) {
    const test::TcpServer server;
    const struct {
        const char* host;
        int port;
        const char* method;
    } cases[] = {{"127.0.0.1", 9, ""},
                 {"127.0.0", server.Port(), ""},
                 {"127.0.0.1", server.Port() + 65536, ""},
                 {"127.0.0.1", server.Port(), "SSLV2"},
                 {"127.0.0.1", server.Port(), "tlsv1"}};
    for (const auto& [host, port, method] : cases) {
        Handler handler;
        handler.Connect(host, port, {method});
        EXPECT_EQ(handler.Next(), "failed") << host << ' ' << port << ' ' << method;
    }
}

// Bytes queued before the start leave at once where the connection is made within the call, but never ahead of a
// handshake: the server's first byte is that of a TLS record, a handshake's.
TEST(Tcp, BytesQueuedBeforeTheStartWaitForTheHandshake) {
    const test::TcpServer server;
    Handler handler;
    handler.Connect("127.0.0.1", server.Port(), {"SSLV23"});
    const test::TcpPeer peer = server.Accept();
    EXPECT_EQ(peer.Read(1), "\x16");
}

TEST(Tcp, AResetIsASocketError) {
    const test::TcpServer server;
    Handler handler;
    handler.Connect("127.0.0.1", server.Port());
    test::TcpPeer peer = server.Accept();
    EXPECT_EQ(peer.Read(1), "e");
    peer.Close();  // With bytes unread.
    EXPECT_EQ(handler.Next(), "connected");
    EXPECT_EQ(handler.Next(), "error");
}

TEST(Tcp, ReleaseEndsTheConnectionFromInsideOrOutsideItsThread) {
    const test::TcpServer server;
    for (const bool inside : {true, false}) {
        Handler handler;
        handler.Connect("127.0.0.1", server.Port());
        const test::TcpPeer peer = server.Accept();
        EXPECT_EQ(peer.Read(5), "early");
        EXPECT_EQ(handler.Next(), "connected");
        if (inside) {
            peer.Send("release");
            EXPECT_EQ(handler.Next(), "release");
        } else {
            TCP::Release(std::move(handler.connection));
        }
        EXPECT_EQ(peer.Read(1), "");
        EXPECT_FALSE(handler.Next({}));
    }
}

TEST(Tcp, EveryReadCountsAsProgressAlsoOneThatFollowsAFullReadWithoutAWait) {
    using namespace std::chrono_literals;
    // Each block takes 20 s by the clock, so that two blocks pass the limit unless the second counts too.
    struct SlowHandler : Handler {
        bool OnData(TCP& tcp, std::string_view data, bool closed) override {
            if (!data.empty()) Clock::Advance(20s);
            return Handler::OnData(tcp, data, closed);
        }
    };
    const test::TcpServer server;
    SlowHandler handler;
    handler.Connect("127.0.0.1", server.Port(), {}, 30s);
    const test::TcpPeer peer = server.Accept();
    EXPECT_EQ(peer.Read(5), "early");
    EXPECT_EQ(handler.Next(), "connected");
    // A fresh connection's window holds less than a full read in the clear; it grows as a few MiB go through, and
    // from then on reads fill the buffer and are followed by reads without a wait.
    const std::string sent = std::string(4 << 20, 'x') + "rest";
    peer.Send(sent);
    std::string received;
    while (received.size() < sent.size()) {
        const std::optional<std::string> block = handler.Next();
        ASSERT_TRUE(block && *block != "error" && *block != "closed") << received.size();
        received += *block;
    }
    EXPECT_EQ(received, sent);
    peer.Send("more");
    EXPECT_EQ(handler.Next(), "more");
    handler.connection.reset();  // Before the peer's end reaches a handler that is going.
}

int VoluntarySwitches(int thread) {
    std::ifstream status(FormatString("/proc/self/task/%d/status", thread));
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("voluntary_ctxt_switches:")) return ToInt(line.substr(line.find(':') + 1));
    }
    return -1;
}

// A handler that is sure of more bytes than come has a wait go on for them, but what does come is taken within a
// moment all the same, and counts as progress against the idle limit. A peer that sends less than that, piece by
// piece, wakes the connection once for each piece, as it would without the wait.
TEST(Tcp, BytesBelowWhatTheHandlerAwaitsAreTakenAndCountAsProgress) {
    using namespace std::chrono_literals;
    struct AwaitingHandler : Handler {
        size_t BytesAwaited() const override { return 1 << 20; }
        bool OnData(TCP& tcp, std::string_view data, bool closed) override {
            thread = gettid();
            return Handler::OnData(tcp, data, closed);
        }
        std::atomic<int> thread = 0;
    };
    const test::TcpServer server;
    AwaitingHandler handler;
    handler.Connect("127.0.0.1", server.Port(), {}, 300ms);
    const test::TcpPeer peer = server.Accept();
    EXPECT_EQ(peer.Read(5), "early");
    EXPECT_EQ(handler.Next(), "connected");
    int switches = 0;
    const std::string_view pieces[] = {"a", "b", "c", "d", "e", "f", "g", "h"};  // Longer than the limit, all told.
    for (const std::string_view piece : pieces) {
        std::this_thread::sleep_for(100ms);
        if (piece == "b") switches = -VoluntarySwitches(handler.thread);
        peer.Send(piece);
        EXPECT_EQ(handler.Next(), piece);
    }
    // Each of the later pieces ends one wait; a little room for a lock that the test's own thread held.
    switches += VoluntarySwitches(handler.thread);
    EXPECT_LE(switches, std::size(pieces) - 1 + 2);
    handler.connection.reset();
}

// More than the socket takes at once, so that writes end inside pieces and across their bounds.
TEST(Tcp, SendsPiecesInOrderAlsoWhenTheSocketTakesThemInParts) {
    std::string large(4 << 20, 0);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>('a' + i % 23);
    const std::vector<std::string> pieces{"head ", large, " middle ", large.substr(7, 100000), " end"};
    const test::TcpServer server;
    Handler handler;
    handler.Connect("127.0.0.1", server.Port());
    const test::TcpPeer peer = server.Accept();
    handler.connection->Send(pieces);
    handler.connection->Send("last");
    const std::string expected = "early" + Join(pieces, "") + "last";
    EXPECT_EQ(peer.Read(expected.size()), expected);
}

TEST(OutputQueue, KeepsALargePieceWhereItLiesAndJoinsSmallOnes) {
    std::string large(OutputQueue::kLeastApart, 'L');
    const uint8_t* const lies = AsBytes(large).data();
    OutputQueue queue;
    queue.Append(AsBytes("head "));
    queue.Append(std::string("line "));
    queue.Append(std::move(large));
    queue.Append(AsBytes("tail"));
    std::array<ByteView, 4> room;
    const std::span<ByteView> views = queue.Views(room);
    ASSERT_EQ(views.size(), 3U);
    EXPECT_EQ(AsText(views[0]), "head line ");
    EXPECT_EQ(views[1].data(), lies);
    EXPECT_EQ(AsText(views[2]), "tail");

    queue.Consume(12);
    EXPECT_EQ(queue.Front().data(), lies + 2);
    queue.Consume(OutputQueue::kLeastApart - 2 + 1);
    EXPECT_EQ(queue.Size(), 3U);
    queue.Append(AsBytes("!"));
    EXPECT_EQ(AsText(queue.Front()), "ail!");
    queue.Consume(4);
    EXPECT_EQ(queue.Size(), 0U);
    EXPECT_TRUE(queue.Views(room).empty());
}

TEST(ProtocolHandler, KeepsWhatIsNotConsumed) {
    Handler handler;
    EXPECT_FALSE(handler.RemoveHeadFromReadBuffer(0));
    handler.AppendToReadBuffer("head body");
    EXPECT_FALSE(handler.RemoveHeadFromReadBuffer(10));
    EXPECT_TRUE(handler.RemoveHeadFromReadBuffer(5));
    handler.AppendToReadBuffer(" tail");
    EXPECT_EQ(handler.ReadBuffer(), "body tail");
}

}  // namespace
}  // namespace ilumerio
