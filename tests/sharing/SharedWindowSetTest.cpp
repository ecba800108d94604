#include <gtest/gtest.h>

#include "network/rudp/RudpConnection.h"
#include "platform/net/UdpSocket.h"
#include "sharing/server/SharedWindowSet.h"
#include "tests/support/Waiting.h"

namespace ilumerio::sharing {
namespace {

constexpr int kSharerPort = 5301;
constexpr int kViewerPort = 6301;
constexpr uint32_t kParty = 7;

/// The sharing side's end of the party's connection, or the viewer's.
RudpSettings SettingsOf(bool sharing, const std::string& peerHost = "127.0.0.1") {
    return {.localAddress = "127.0.0.1",
            .localPort = sharing ? kSharerPort : kViewerPort,
            .peerHost = peerHost,
            .peerPort = sharing ? kViewerPort : kSharerPort,
            .localId = sharing ? 0 : kParty,
            .peerId = sharing ? kParty : 0,
            .payloadType = RudpPayloadType::Sharing};
}

/// Notes, as each report arrives, what the sharing side's socket and the viewer's end of the connection show.
struct ProbingSink : ChannelEventSink {
    void OnChannelEvent(const std::string&, ChannelEventCode code) override {
        if (code == ChannelEventCode::ShareStarted) {
            portTaken = !UdpSocket::Bind(Endpoint::From("127.0.0.1", kSharerPort));
        }
        if (code == ChannelEventCode::PartyClosed && viewer) {
            viewerToldOfClose = test::Eventually([&] { return viewer->State() == RudpState::Closed; });
        }
        reports.Push(code);
    }

    std::optional<bool> portTaken;
    RudpConnection* viewer = nullptr;
    bool viewerToldOfClose = false;
    test::Inbox<ChannelEventCode> reports;
};

TEST(SharedWindowSet, ServingStartsOnlyOnceAPartyCanConnect) {
    ProbingSink sink;
    {
        SharedWindowSet set("share", sink, "");
        set.AddParty(SettingsOf(true), false);
        EXPECT_EQ(sink.reports.Next(), ChannelEventCode::ShareStarted);
        EXPECT_EQ(sink.portTaken, true);
    }

    // A viewer that cannot be reached leaves nothing to serve.
    SharedWindowSet unreachable("share", sink, "");
    unreachable.AddParty(SettingsOf(true, "999.0.0.1"), false);
    EXPECT_EQ(sink.reports.Next(), ChannelEventCode::ShareFailed);
    EXPECT_EQ(sink.reports.Drain(), std::vector<ChannelEventCode>{});
}

TEST(SharedWindowSet, AClosedPartyIsReportedOnceItsViewerHasBeenTold) {
    ProbingSink sink;
    SharedWindowSet set("share", sink, "");
    set.AddParty(SettingsOf(true), false);
    RudpConnection viewer(SettingsOf(false));
    sink.viewer = &viewer;
    ASSERT_TRUE(viewer.Connect());
    EXPECT_EQ(sink.reports.Next(), ChannelEventCode::ShareStarted);
    EXPECT_EQ(sink.reports.Next(), ChannelEventCode::PartyConnected);

    set.Stop(true);
    EXPECT_EQ(sink.reports.Next(), ChannelEventCode::PartyClosed);
    EXPECT_TRUE(sink.viewerToldOfClose);
    EXPECT_EQ(sink.reports.Next(), ChannelEventCode::ShareEnded);
}

}  // namespace
}  // namespace ilumerio::sharing
