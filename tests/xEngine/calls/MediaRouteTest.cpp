/*
 * Tests how a call's media finds its way: directly, through the relay or through the tunnel. The
 * fixture is itself the CallHost, so the events that the call steps post are kept in vectors and
 * nothing handles them on its own. A test therefore plays the engine's part and passes the results
 * on in order: Choose, then AdoptTunnelChannels with the tunnel's answer, then StorePorts with the
 * queued result. The conference tests use the same fixture for busy presence and for legs that
 * share a video port.
 */
#include "xEngine/calls/media/MediaRoute.h"

#include <gmock/gmock.h>

#include "network/nat/RelayHeader.h"
#include "tests/support/TempFolder.h"
#include "tests/xEngine/calls/Offers.h"
#include "xEngine/calls/CallRequests.h"
#include "xEngine/calls/RemoteMedia.h"
#include "xEngine/calls/media/MediaTunnel.h"
#include "xEngine/calls/steps/ConferenceLegs.h"
#include "xEngine/calls/steps/Ending.h"
#include "xEngine/calls/steps/MediaChanges.h"
#include "xEngine/calls/steps/Offering.h"
#include "xEngine/contacts/OwnPresence.h"
#include "xSBC/SBC.h"
#include "xTunnel/TunnelClient.h"

namespace ilumerio::test {
namespace {

constexpr uint16_t kTunnelPort = 10000;

/// The steps of a call around a real SBC, with the test in place of the engine's thread.
class MediaRoute : public testing::Test, private CallHost {
protected:
    MediaRoute() {
        m_Config.SetP2PParams({.Stun = "1.2.3.4", .Link = "1.2.3.5", .TunnelIp = "1.2.3.6"});
        m_Components.sbc.Set(std::make_shared<SBC>(SbcParams{.relayKey = m_Service.relayKey}));
        m_Components.sbc.Get()->AddPeer("bob", "key", {});
        m_Buddies.Set({"bob", BuddyState::Active});
    }

    void SeeBob(Route route) {
        m_Components.sbc.Get()->UpdatePeerRelay({.buddy = "bob", .via = std::string(RouteName(route))});
    }

    /// The tunnel is never started, so the test answers its requests.
    void UseTunnel() {
        m_Components.tunnel.Set(std::make_shared<TunnelClient>(TunnelParams{}, nullptr));
        m_TunnelPort = kTunnelPort;
    }

    // Locks the table just for the entry, and the returned reference outlives that lock. Some
    // tests call this while they hold the table themselves, so the same thread must be able to
    // take the lock twice.
    CallRecord& Enter(const std::string& callId, const SessionDescription& offer) {
        return m_Context.Enter(*m_Table.Lock(), RecordOfOffer(callId, offer, ""));
    }

    PortOutcome Choose(CallRecord& call) {
        return ChooseMediaRoute(m_Context, call, PortDirection::Answer, PortKindOf(call));
    }

    // Looks at the front of the queue, so a test that has queued something else must clear it
    // first. Throws when the queue is empty or the event is of another type.
    const PortAllocationMessage& QueuedResult() { return dynamic_cast<PortAllocationMessage&>(*m_Queued.at(0)); }

    TempHome m_Home;
    CallTable m_Table;
    PortTable m_Ports;
    Components m_Components;
    BuddyList m_Buddies;
    ServiceConfig m_Service{.relayKey = "0123456789abcdef"};
    MasterConfig m_Config;
    UserDataConfig m_UserData;
    const CallContext m_Context{*this, m_Table, m_Ports, m_Components, m_Buddies, m_Service, m_Config, m_UserData};
    std::vector<std::unique_ptr<EngineEvent>> m_Queued;
    std::vector<std::unique_ptr<EngineEvent>> m_Shown;
    std::vector<BusyOperation> m_Busy;
    std::vector<std::string> m_Published;
    // Fed by SetBusyPresence, so m_Published shows the presence that comes out, while m_Busy keeps
    // the operations that went in.
    OwnPresence m_Presence{[this](const std::string& presence, bool) { m_Published.push_back(presence); }};

private:
    bool Post(std::unique_ptr<EngineEvent> event) override {
        m_Queued.push_back(std::move(event));
        return true;
    }
    void PostToUi(std::unique_ptr<EngineEvent> event) override { m_Shown.push_back(std::move(event)); }
    void SetBusyPresence(BusyOperation operation) override {
        m_Busy.push_back(operation);
        m_Presence.SetBusy(operation);
    }
    std::string LocalAddress() const override { return "127.0.0.1"; }
    std::string TonePath(const std::string& name) const override { return name; }
    std::optional<uint16_t> TunnelMediaPort() const override { return m_TunnelPort; }

    std::optional<uint16_t> m_TunnelPort;
};

TEST_F(MediaRoute, AStrangerIsCalledDirectlyWhateverTheSbcKnows) {
    SeeBob(Route::Relay);
    CallRecord& call = Enter("id", VideoOffer());
    EXPECT_EQ(Choose(call), PortOutcome::Failed) << "there is no allocator";

    // Nothing but the buddy list changes between the two choices, so the step from Failed to Ready
    // comes from bob being a stranger now, not from the route that the SBC has for him.
    m_Buddies.Erase("bob");
    ASSERT_EQ(Choose(call), PortOutcome::Ready);
    const LocalMedia media = AdvertisedMedia(call, true);
    EXPECT_EQ(media.first.address, "");
    EXPECT_TRUE(media.first.port > 0 && media.second.port > 0 && media.first.port != media.second.port);
}

TEST_F(MediaRoute, APeerThatBecamePubliclyReachableIsStillOfferedThePublicAddress) {
    const struct {
        Route now;
        std::string reflected;
        std::optional<std::string> advertised;
    } cases[] = {
        {Route::Relay, "5.6.7.8", "5.6.7.8"},
        {Route::Public, "5.6.7.8", "5.6.7.8"},
        {Route::Private, "0.0.0.0", ""},
        {Route::Public, "0.0.0.0", std::nullopt},
    };
    for (const auto& c : cases) {
        // The record starts as a relayed call, so a false ViaRelayServer at the end shows that the
        // flag was cleared once the peer's route had changed.
        CallRecord call = RecordOfOffer("id", AudioOffer(), "");
        call.P2P.Relay = call.P2P.ViaRelayServer = true;
        SeeBob(c.now);
        const bool usable =
            StorePorts(m_Context, call, {{.kind = PortKind::AudioCall}, false, {c.reflected, 14000, 6000}});
        EXPECT_EQ(usable ? std::optional(AdvertisedStream(call, Stream::A).address) : std::nullopt, c.advertised);
        EXPECT_EQ(call.P2P.ViaRelayServer, c.now == Route::Relay);
    }
}

TEST_F(MediaRoute, TunnelledStreamsGoToTheLocalEndAsOftenAsTheyAreOpened) {
    UseTunnel();
    SeeBob(Route::Public);
    CallRecord& call = Enter("7@10.0.0.2", VideoOffer());
    ASSERT_EQ(Choose(call), PortOutcome::Pending);
    // Stands for the tunnel's answer, matched to the call by the tunnel name: 31000 for audio and
    // 31002 for video. It queues the result that StorePorts takes next.
    AdoptTunnelChannels(m_Context, {call.P2P.ATunnelName, true, 31000, 31002});
    ASSERT_TRUE(StorePorts(m_Context, call, QueuedResult()));
    EXPECT_EQ(AdvertisedStream(call, Stream::V).address, "1.2.3.6");
    EXPECT_EQ(AdvertisedStream(call, Stream::V).port, 31002);

    // Routed returns a changed copy. The call keeps the peer's own port 5006, so opening the
    // stream again starts from the peer's address and not from the tunnel's.
    EXPECT_EQ(Routed(m_Context, call, Stream::V).V.RemotePort, kTunnelPort);
    EXPECT_EQ(call.V.RemotePort, 5006);

    // Behind the relay the header names the peer, and the tunnel stands in for the relay's link.
    call.P2P.ViaRelayServer = true;
    const CallRelayInfo relayed = Routed(m_Context, call, Stream::A).P2P;
    EXPECT_EQ(RelayHeader::Decode(relayed.ARoutingHdr, SbcCipher(m_Service.relayKey)),
              (RelayHeader{Endpoint::From("1.2.3.4", 4000), Endpoint::From("10.0.0.2", 5004)}));
    EXPECT_EQ(relayed.RelayLinkPort, kTunnelPort);
}

TEST_F(MediaRoute, ARefusedChannelIsReportedUnlessItsCallHasGone) {
    UseTunnel();
    SeeBob(Route::Relay);
    CallRecord& call = Enter("id", AudioOffer());
    ASSERT_EQ(Choose(call), PortOutcome::Pending);
    // Copied because the key is needed again after EndCall, when the reference to the record can
    // no longer be relied on.
    const std::string key = call.P2P.ATunnelName;
    AdoptTunnelChannels(m_Context, {key, false, 0});
    EXPECT_TRUE(QueuedResult().Failed);

    EndCall(m_Context, *m_Table.Lock(), call, EndCause::User, true);
    // Drops the failure checked above and whatever ending the call queued, so that the late grant
    // alone is judged.
    m_Queued.clear();
    AdoptTunnelChannels(m_Context, {key, true, 31000});
    EXPECT_TRUE(m_Queued.empty());
    EXPECT_THAT(m_Busy, testing::ElementsAre(BusyOperation::Take, BusyOperation::Release));
}

TEST_F(MediaRoute, ConferencesThatEndLeaveACallBesideThemBusy) {
    for (const ConferenceKind kind : {ConferenceKind::AppShare, ConferenceKind::Audio}) {
        // The presence object lives through both rounds. The first ends with Online, so the second
        // publishes Busy afresh, and clearing the recorded list is enough.
        m_Published.clear();
        const auto calls = m_Table.Lock();
        CallRecord& beside = m_Context.Enter(*calls, RecordOfOffer("beside", AudioOffer("carol"), ""));
        OpenConference(m_Context, *calls, {kind, "conf", {{"bob", "leg"}}});
        CallRecord& leg = m_Context.Enter(
            *calls, RecordOfOffer(
                        "leg", kind == ConferenceKind::AppShare ? SessionOffer(CodecId::AppShare) : AudioOffer(), ""));
        EndCall(m_Context, *calls, leg, EndCause::User, true);
        EXPECT_TRUE(calls->Conferences.empty());
        // The ended leg must not give up the busy state that the other call still needs, so no
        // Online may appear yet.
        EXPECT_THAT(m_Published, testing::ElementsAre("Busy")) << static_cast<int>(kind);

        EndCall(m_Context, *calls, beside, EndCause::User, true);
        EXPECT_THAT(m_Published, testing::ElementsAre("Busy", "Online")) << static_cast<int>(kind);
    }
}

TEST_F(MediaRoute, HeldBackVideoLegsFollowTheFirstAndShareItsPortAndKey) {
    const auto calls = m_Table.Lock();
    OpenConference(m_Context, *calls,
                   {ConferenceKind::Video, "conf", {{"bob", "relayed"}, {"carol", "direct", false, true}}});
    // Two legs are given but one event is queued: the other leg waits until ShareVideoLeg has the
    // port of the first.
    EXPECT_EQ(m_Queued.size(), 1u);

    CallRecord& first = Enter("relayed", VideoOffer());
    first.V.LocalPort = 16002;
    ShareVideoLeg(m_Context, *calls, calls->Conferences.front(), first);
    ASSERT_EQ(m_Queued.size(), 2u);
    EXPECT_EQ(dynamic_cast<ConferenceEvent&>(*m_Queued.back()).CallId, "direct");

    CallRecord second = RecordOfCall("carol", "direct", VideoWindowLayout{});
    ShareVideoLeg(m_Context, *calls, calls->Conferences.front(), second);
    EXPECT_EQ(second.V.LocalPort, 16002);
    EXPECT_EQ(second.P2P.MediaKey, first.P2P.MediaKey);
    EXPECT_EQ(m_Queued.size(), 2u);
}

TEST_F(MediaRoute, TunnelledVideoLegsShareTheChannelAndPartAtTheRelay) {
    UseTunnel();
    SeeBob(Route::Public);
    const auto calls = m_Table.Lock();
    OpenConference(m_Context, *calls, {ConferenceKind::Video, "conf", {{"bob", "first"}, {"bob", "second"}}});
    // Both legs go to bob and are granted the same channel, so what differs is the port he offers:
    // 5006 for the first and 7006 for the second. The relay header must carry that port, or the
    // relay could not tell the two streams apart.
    for (const auto& [callId, peerPort] : {std::pair("first", 5006), std::pair("second", 7006)}) {
        m_Queued.clear();
        SessionDescription offer = VideoOffer();
        offer.Video.Port = peerPort;
        CallRecord& leg = Enter(callId, offer);
        ASSERT_EQ(Choose(leg), PortOutcome::Pending);
        AdoptTunnelChannels(m_Context, {leg.P2P.ATunnelName, true, 31000, 31002});
        ASSERT_TRUE(StorePorts(m_Context, leg, QueuedResult()));
        ShareVideoLeg(m_Context, *calls, calls->Conferences.front(), leg);

        const CallRecord routed = Routed(m_Context, leg, Stream::V);
        EXPECT_EQ(RelayHeader::Decode(routed.P2P.VRoutingHdr, SbcCipher(m_Service.relayKey)),
                  (RelayHeader{Endpoint::From("1.2.3.4", 4000), Endpoint::From("10.0.0.2", peerPort)}));
        EXPECT_EQ(std::pair(routed.P2P.RelayLinkAddress, routed.P2P.RelayLinkPort),
                  std::pair(std::string("127.0.0.1"), int32_t{kTunnelPort}));
    }
}

TEST_F(MediaRoute, VideoWithoutAPortLeavesTheCallAsItWasAndOnlyOurOwnFailureIsShown) {
    SeeBob(Route::Public);  // There is no allocator to ask.
    for (const PortDirection direction : {PortDirection::Offer, PortDirection::Answer}) {
        m_Shown.clear();
        CallRecord call = RecordOfOffer("id", AudioOffer(), "");
        BeginAddingVideo(m_Context, call, direction);
        EXPECT_FALSE(call.HasVideo);

        // The size is tested first because there may be no event to look at. When our own offer
        // finds no port, one event with From set to "true" is shown; when we answer the peer's,
        // nothing is.
        const bool told = m_Shown.size() == 1 && dynamic_cast<SessionEvent&>(*m_Shown[0]).From == "true";
        EXPECT_EQ(told, direction == PortDirection::Offer);
    }
}

}  // namespace
}  // namespace ilumerio::test
