/*
 * Plays an RTSP server over loopback TCP to check the client's recording dialogue and its
 * failures. In the first test each reply lets the client go on to its next step, so requests must
 * be read and answered in order. The listener's reports land in an inbox: a port for a launched
 * stream, and -1 for a failure.
 */
#include <gmock/gmock.h>

#include "network/rtsp/RTSPClient.h"
#include "tests/support/Sockets.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

using testing::HasSubstr;

struct Reports : RtspClientListener, test::Inbox<int> {
    void OnStreamLaunched(int port, bool) override { Push(port); }
    void OnRtspFailure() override { Push(-1); }
};

// Reads one byte at a time up to the blank line, so as not to take in part of the body, whose
// length the header gives. An empty read ends the loop too.
std::string ReadRequest(const test::TcpPeer& peer) {
    std::string request;
    for (std::string next; !request.ends_with("\r\n\r\n") && !(next = peer.Read(1)).empty();)
        request += next;
    return request + peer.Read(ToInt(TextAfter(request, "Content-length:")));
}

TEST(RTSPClient, RecordsAndTearsDown) {
    const test::TcpServer server;
    Reports reports;
    auto client = std::make_unique<RTSPClient>(reports);
    client->Init({.codecName = "H264",
                  .streamName = "s",
                  .trackId = "1",
                  .width = 352,
                  .height = 288,
                  .localRtpPort = 6000,
                  .server = {kLoopbackAddress, server.Port()},
                  .enc = "key"});
    const test::TcpPeer peer = server.Accept();

    EXPECT_THAT(ReadRequest(peer),
                HasSubstr(" a=cliprect:0,0,352,288\r\n a=framesize:96 288-352\r\n a=control:trackid=1\r\n"));
    peer.Send("RTSP/1.0 200 OK\r\nServer: x\r\nCSeq: 1\r\n\r\n");
    EXPECT_EQ(
        ReadRequest(peer),
        "SETUP rtsp://127.0.0.1:554/s/trackid=1 RTSP/1.0\r\nCSeq: 2\r\nTransport: RTP/AVP;unicast;"
        "client_port=6000-6001;mode=record\r\nUser-Agent: Xelvar Client\r\nAccept-Language: en-US\r\nenc: key\r\n\r\n");
    // The client must pick up session 77 for its later requests and the first server port, 7000,
    // for its report.
    peer.Send(
        "RTSP/1.0 200 OK\r\nServer: x\r\nCSeq: 2\r\nSession: 77\r\nTransport: RTP/AVP;server_port=7000-7001\r\n\r\n");
    EXPECT_THAT(ReadRequest(peer), HasSubstr("RECORD rtsp://127.0.0.1:554/s RTSP/1.0\r\nCSeq: 3\r\nSession:  77\r\n"));
    peer.Send("RTSP/1.0 200 OK\r\nServer: x\r\nCSeq: 3\r\n\r\n");
    EXPECT_EQ(reports.Next(), 7000);

    // Destroying the client is what sends the TEARDOWN.
    client.reset();
    EXPECT_THAT(ReadRequest(peer), HasSubstr("TEARDOWN rtsp://127.0.0.1:554/s/trackid=1 RTSP/1.0\r\nCSeq: 4\r\n"));
}

TEST(RTSPClient, FailsOnceForAClosedPortAnUnsafeNameOrSilence) {
    const test::TcpServer server;
    const Endpoint open{kLoopbackAddress, server.Port()};
    for (const RtspStreamParams& params : {RtspStreamParams{.server = {kLoopbackAddress, 1}},
                                           {.streamName = "a\r\nb", .server = open},
                                           {.streamName = "silent", .server = open}}) {
        Reports reports;
        {
            RTSPClient client(reports);
            client.Init(params);
            EXPECT_TRUE(test::Eventually([&] {
                // Only silence needs time to pass; the other two must fail without the clock being
                // advanced.
                if (params.streamName == "silent") Clock::Advance(std::chrono::seconds(10));
                return reports.Next({}) == -1;
            }));
        }
        // The client has ended by now, so a second report, even one from its destructor, would be
        // found here.
        EXPECT_TRUE(reports.Drain().empty());
    }
}

}  // namespace
}  // namespace ilumerio
