/*
 * Plays the server over local sockets and compares the exact bytes that the client writes and the
 * lines that it reports. The client's first connection serves as media and its second as SIP, and
 * UDP peers stand in for the applications behind the channels. Expect reads just as many bytes as
 * it compares, so a surplus frame shows up in the next Expect on that connection.
 */
#include "xTunnel/TunnelClient.h"

#include <gtest/gtest.h>

#include "tests/support/Sockets.h"
#include "tests/xTunnel/TunnelReports.h"

namespace ilumerio {
namespace {

using namespace std::string_literals;

// A split at 0 or at the end leaves one part empty; elsewhere a frame may be cut in two and must
// wait in the reader for its rest. The s suffix keeps the zero bytes in the literal.
TEST(TunnelFrames, SurviveASplitAtAnyByte) {
    const std::string stream = "\2\3\6\0\5\x13\x8C\1\0\0\x0A\5\0\5\x13\x8C\0\4host\1\1\2\0\3xyz\1\0\5\0\0\7\0\5"s;
    for (size_t split = 0; split <= stream.size(); ++split) {
        TunnelFrameReader reader(TunnelFrameReader::Sender::Client);
        std::string rewritten;
        for (const std::string& part : {stream.substr(0, split), stream.substr(split)}) {
            reader.Append(AsBytes(part));
            while (const auto frame = reader.Next())
                rewritten += AsText(frame->Encode());
        }
        EXPECT_EQ(rewritten, stream) << split;
    }
}

/// The test plays the server. Channel 5 is the SIP channel.
struct Tunnel : testing::Test {
    void SetUp() override {
        client.Start();
        media = server.Accept();
        sip = server.Accept();
        ASSERT_EQ(heard.Next(), "established");
        entrance = Endpoint::From("127.0.0.1", client.GetLocalUdpPort());
        client.CreateRelayConnection("127.0.0.1", signalling.Address().port, "SIP");
        Expect(sip, "\3");
        sip.Send("\4\0\5"s);
        ASSERT_EQ(heard.Next(), "created SIP=5");
    }

    static void Expect(const test::TcpPeer& connection, const std::string& bytes) {
        EXPECT_EQ(connection.Read(bytes.size()), bytes);
    }

    void AskForPair() {
        client.CreateVirtualConnectionPair("127.0.0.1", audio.Address().port, "call.0", video.Address().port, "call.1");
        Expect(media, "\2\2");
    }

    test::TcpServer server;
    test::TcpPeer sip, media;
    test::UdpPeer signalling, audio, video;
    test::TunnelReports heard;
    // Declared after the peers and `heard`, which it is built from, and so destroyed before them.
    // The port asked for is the one that `audio` has, so `entrance` relies on GetLocalUdpPort
    // instead.
    TunnelClient client{{.serverHost = "127.0.0.1", .serverPort = server.Port(), .localUdpPort = audio.Address().port},
                        &heard};
    Endpoint entrance;
};

TEST_F(Tunnel, EachChannelKeepsToItsConnectionAndItsApplication) {
    AskForPair();
    // Channel 0 stands for the request still waiting: its destination goes out after the answer,
    // for 7, the second of the pair.
    client.SetDestination(0, "10.0.0.1", 5004);
    client.SetDestination(6, "255.255.255.255", 1);
    client.SetDestination(5, "host", 2);
    media.Send("\4\0\6\4\0\7"s);
    EXPECT_EQ(heard.Next(), "created call.0=6 call.1=7");
    Expect(media, "\6\0\7\x13\x8C\1\0\0\x0A\5\0\6\0\1\0\x0F"s + "255.255.255.255");
    Expect(sip, "\5\0\5\0\2\0\4host"s);

    const std::string longest(8092, 'x');
    test::UdpPeer().Send("from a stranger", entrance);
    // Only the last of these goes through, with its length 8092 written as 1F 9C. The empty
    // datagram, the one of 8093 bytes and the stranger's are dropped.
    for (const std::string& datagram : {""s, longest + "x", longest})
        video.Send(datagram, entrance);
    signalling.Send("sip", entrance);
    Expect(media, "\1\0\7\x1F\x9C"s + longest);
    Expect(sip, "\1\0\5\0\3sip"s);

    // Data and a close for the unknown channel 99 are passed over without a report, and the frame
    // behind them still arrives.
    media.Send("\1\0\x63\0\4lost\7\0\x63\1\0\6\0\2in"s);
    EXPECT_EQ(audio.Next(), "in");
    EXPECT_EQ(audio.LastSender(), entrance);
    EXPECT_FALSE(heard.Next({}));
}

// A pair is granted whole or not at all: the one channel given is closed again. The destination
// set for the pair is never sent, since the close of 6 follows directly on the request for `next`.
TEST_F(Tunnel, HalfAPairIsClosedAgainAndTheNextRequestGetsItsOwnAnswer) {
    const std::pair<std::string, const char*> cases[] = {{"\4\0\6\4\0\0"s, "refused call.0=6 call.1=0"},
                                                         {"\4\0\0\4\0\6"s, "refused call.0=0 call.1=0"}};
    for (const auto& [answers, report] : cases) {
        AskForPair();
        client.SetDestination(0, "10.0.0.1", 1);
        client.CreateVirtualConnection("127.0.0.1", 1, "next");
        media.Send(answers);
        EXPECT_EQ(heard.Next(), "closed 6");
        EXPECT_EQ(heard.Next(), report);
        Expect(media, "\2");
        media.Send("\4\0\0"s);
        EXPECT_EQ(heard.Next(), "refused next=0");
        Expect(media, "\7\0\6"s);
    }
}

TEST_F(Tunnel, OnlyOurOwnClosesAreSent) {
    AskForPair();
    media.Send("\4\0\6\4\0\7\7\0\6"s);
    EXPECT_EQ(heard.Next(), "created call.0=6 call.1=7");
    EXPECT_EQ(heard.Next(), "closed 6");
    // The server has closed 6 itself, so only 7 gets a close frame. Of the two failing calls
    // below, the one with true reports `not open 7`; the one by key reports nothing.
    client.CloseChannelsMatching("call");
    Expect(media, "\7\0\7"s);
    EXPECT_FALSE(client.CloseChannel("call.1"));
    EXPECT_FALSE(client.CloseChannel(7, true));
    EXPECT_TRUE(client.CloseChannel("SIP"));
    Expect(sip, "\7\0\5"s);
    client.Close();
    EXPECT_EQ(heard.Drain(), (std::vector<std::string>{"closed 7", "not open 7", "closed 5"}));
    EXPECT_EQ(client.GetLocalUdpPort(), -1);
}

// Losing the SIP connection also fails the requests waiting on media, in the order they were made.
TEST_F(Tunnel, ALostConnectionFailsEveryPendingRequest) {
    AskForPair();
    client.CreateVirtualConnection("127.0.0.1", 1, "next");
    sip.Close();
    for (const char* report : {"error", "refused call.0=0 call.1=0", "refused next=0"})
        EXPECT_EQ(heard.Next(), report);
}

struct BrokenTunnel : Tunnel, testing::WithParamInterface<std::string> {};

TEST_P(BrokenTunnel, IsReported) {
    media.Send(GetParam());
    EXPECT_EQ(heard.Next(), "error");
}

// The second is a request that only the client sends, and the third grants a channel that nobody
// asked for.
INSTANTIATE_TEST_SUITE_P(ByAFrameOutOfPlace, BrokenTunnel, testing::Values("\x08"s, "\2"s, "\4\0\6"s, "\1\0\5\x20\1"s));

TEST(TunnelClient, FailsWithoutAServer) {
    test::TunnelReports heard;
    TunnelClient client({"127.0.0.1", 9}, &heard);
    client.Start();
    EXPECT_EQ(heard.Next(), "failed");
    EXPECT_EQ(client.GetLocalUdpPort(), -1);
}

}  // namespace
}  // namespace ilumerio
