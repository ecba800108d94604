#include <gmock/gmock.h>

#include "platform/system/Files.h"
#include "sharing/DesktopShareController.h"
#include "tests/xEngine/calls/EngineUnderTest.h"
#include "tests/xEngine/calls/Offers.h"
#include "xEngine/calls/media/Recordings.h"
#include "xEngine/messages/Notices.h"
#include "xUtil/text/Text.h"

namespace ilumerio::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using enum SessionCode;

std::string Notice(SessionCode code, const std::string& callId) {
    return "notice " + std::to_string(static_cast<int>(code)) + " " + callId;
}

/// The video of a call that has gone is taken down.
constexpr char kVideoOver[] = "video over";

class CallFlow : public testing::Test, protected EngineUnderTest {
protected:
    /// The notices about calls since the last time, one line each.
    std::vector<std::string> Shown() {
        std::vector<std::string> lines;
        for (const auto& event : Settle()) {
            if (const auto* session = dynamic_cast<const SessionEvent*>(event.get())) {
                lines.push_back(Notice(session->Code, session->CallId) + (session->PeerLost ? " lost" : ""));
            } else if (const auto* log = dynamic_cast<const CallLogEvent*>(event.get())) {
                lines.push_back("log " + TextBetween(log->Entry, "<status>", "<"));
            } else if (const auto* update = dynamic_cast<const ConferenceUpdateMessage*>(event.get())) {
                m_ConferenceId = update->ConferenceId;
                lines.push_back("conference of " + std::to_string(update->Parties.size()));
            } else if (dynamic_cast<const VideoRecordingMessage*>(event.get())) {
                lines.emplace_back("recording");
            } else if (const auto* helper = dynamic_cast<const UIHelperMessage*>(event.get());
                       helper && helper->Mode == UIHelperMode::CloseVideoCall) {
                lines.push_back(kVideoOver);
            }
        }
        return lines;
    }

    void Ring(const std::string& callId, const SessionDescription& offer = AudioOffer()) {
        Stack().OnCallArrived(callId, SessionDescription(offer));
        Shown();
    }

    void Connect(const std::string& callId, const SessionDescription& offer = AudioOffer()) {
        Ring(callId, offer);
        offer.Collab.MediaValid ? engine.AcceptSession(callId, {}, true) : engine.AcceptCall(callId);
        Shown();
    }

    void Report(const std::string& callId, CallStatusCode status) { Stack().OnCallStatus(callId, status, {}); }

    std::string m_ConferenceId;
};

TEST_F(CallFlow, ACallRingsConnectsOnceAndIsLogged) {
    Stack().OnCallArrived("one", AudioOffer());
    engine.AcceptCall("one");
    engine.AcceptCall("one");
    EXPECT_THAT(Shown(), ElementsAre(Notice(AudioOffered, "one"), Notice(AudioConnected, "one")));
    EXPECT_TRUE(Stack().HasSingleActiveCall());

    Report("one", CallStatusCode::Ended);
    Report("one", CallStatusCode::Ended);
    EXPECT_THAT(Shown(), ElementsAre("log Incoming", Notice(CallEnded, "one")));
    EXPECT_FALSE(Stack().HasSingleActiveCall());
}

TEST_F(CallFlow, UnansweredCallsAreMissed) {
    Ring("rejected");
    engine.EndSession("rejected", true);
    EXPECT_THAT(Shown(), ElementsAre("log Missed", Notice(CallEnded, "rejected")));

    Ring("redirected");
    engine.TransferCall("redirected", "voicemail");
    EXPECT_THAT(Shown(), IsEmpty());

    engine.SetDoNotDisturb(true);
    Stack().OnCallArrived("audio", AudioOffer());
    Stack().OnCallArrived("video", VideoOffer());
    EXPECT_THAT(Shown(), ElementsAre("log Missed"));
    EXPECT_FALSE(engine.IsSessionActive(SessionKind::Call));
}

TEST_F(CallFlow, OnlyAcceptingAWaitingCallHoldsTheLiveOne) {
    Connect("live");
    engine.AcceptCall("given up");
    EXPECT_THAT(Shown(), IsEmpty());

    Ring("waiting");
    engine.AcceptCall("waiting");
    EXPECT_THAT(Shown(), ElementsAre(Notice(CallHeld, "live"), Notice(AudioConnected, "waiting")));
    EXPECT_FALSE(engine.MuteCall("live"));
    EXPECT_TRUE(engine.MuteCall("waiting"));
}

TEST_F(CallFlow, AHoldEndsMuteAndMusic) {
    Connect("c");
    EXPECT_TRUE(engine.MuteCall("c"));
    engine.MusicOnHold("c", true);
    EXPECT_FALSE(engine.SendDTMF("c", '1')) << "music keeps digits from the peer";
    Report("c", CallStatusCode::HoldConfirmed);
    Report("c", CallStatusCode::ResumeConfirmed);
    EXPECT_THAT(Shown(), ElementsAre(Notice(CallHeld, "c"), Notice(AudioConnected, "c")));
    EXPECT_TRUE(engine.SendDTMF("c", '1'));
    EXPECT_TRUE(engine.MuteCall("c"));
}

TEST_F(CallFlow, AMergedConferenceCanBeMutedAndEndsWithItsLastParty) {
    Connect("a:1");
    Ring("b", AudioOffer("carol"));
    engine.MergeCall("b");
    EXPECT_THAT(Shown(), ElementsAre("conference of 2"));

    engine.MuteConference(m_ConferenceId, true);
    EXPECT_TRUE(engine.UnmuteCall("a:1") && engine.UnmuteCall("b"));

    engine.EndSessionsWithContact("carol");
    EXPECT_THAT(Shown(), ElementsAre("log Incoming", Notice(CallEnded, "b"), Notice(PartyLeft, "b")));
    Report("a:1", CallStatusCode::Ended);
    EXPECT_THAT(Shown(), ElementsAre("log Incoming", Notice(ConferenceEnded, "a:1")));
    EXPECT_EQ(engine.QueryAllowFeature().CallBasic, FeatureState::On);
}

TEST_F(CallFlow, ACallLeftAloneInAConferenceGoesIntoTheNextAndKeepsNoCallerOut) {
    Connect("a:1");
    Ring("b", AudioOffer("carol"));
    engine.MergeCall("b");
    engine.EndSessionsWithContact("carol");
    EXPECT_THAT(Shown(),
                ElementsAre("conference of 2", "log Incoming", Notice(CallEnded, "b"), Notice(PartyLeft, "b")));

    // Without a stack the new leg cannot be placed, so the call is alone again, now in the new conference.
    engine.AddPartyToCall({.SipId = "bob", .CallId = "a:1"}, {.SipId = "dave", .CallId = "d"}, "second");
    EXPECT_THAT(Shown(), ElementsAre(Notice(PartyLeft, "d")));
    Report("a:1", CallStatusCode::Ended);
    EXPECT_THAT(Shown(), ElementsAre("log Incoming", Notice(ConferenceEnded, "a:1")));
    Ring("next");
    EXPECT_TRUE(engine.IsSessionActive(SessionKind::Call));
}

TEST_F(CallFlow, AVideoCallThatThePeerEndsTakesItsVideoDownBeforeItEnds) {
    Ring("missed", VideoOffer());
    Report("missed", CallStatusCode::Ended);
    EXPECT_THAT(Shown(), ElementsAre(kVideoOver, Notice(CallEnded, "missed")));

    Connect("answered", VideoOffer());
    Report("answered", CallStatusCode::Ended);
    EXPECT_THAT(Shown(), ElementsAre(kVideoOver, Notice(CallEnded, "answered")));

    // A guest's controls act on its call to the host, so the window hears when that is up.
    Ring("guest", VideoOffer("0:1|bob:2|"));
    engine.AcceptCall("guest");
    EXPECT_THAT(Shown(), ElementsAre(Notice(PartyJoined, "guest")));
    EXPECT_TRUE(engine.MuteCall("guest"));
}

TEST_F(CallFlow, AConferenceWhoseLegsCannotBePlacedEnds) {
    const StartedConference started = engine.StartConference({"bob", "carol"}, ConferenceKind::Audio);
    EXPECT_THAT(Shown(), ElementsAre(Notice(PartyLeft, started.CallIds.at("bob")),
                                     Notice(ConferenceEnded, started.CallIds.at("carol"))));
}

TEST_F(CallFlow, ATransferThatCannotBePlacedIsNotAnnounced) {
    Connect("one");
    EXPECT_TRUE(Stack().OnTransferRequested("one", "carol"));
    EXPECT_THAT(Shown(), IsEmpty());
}

TEST_F(CallFlow, ATransferEndsAsRejectedCancelledOrComplete) {
    const SessionDescription file = SessionOffer(CodecId::FileTransfer);
    Ring("rejected", file);
    engine.EndSession("rejected", true);
    EXPECT_THAT(Shown(), ElementsAre(Notice(SessionRejected, "rejected")));

    Ring("withdrawn", file);
    Report("withdrawn", CallStatusCode::Ended);
    EXPECT_THAT(Shown(), ElementsAre(Notice(SessionCancelled, "withdrawn")));

    Connect("broken", file);
    Connect("complete", file);
    engine.OnChannelEvent("broken", ChannelEventCode::ReceiveFailed);
    engine.OnChannelEvent("complete", ChannelEventCode::ReceiveCompleted);
    EXPECT_THAT(Shown(), ElementsAre(Notice(SessionCancelled, "broken"), Notice(SessionEnded, "complete")));
}

TEST_F(CallFlow, AShareWhoseConnectionBreaksEndsAsLost) {
    const std::pair<CodecId, CollabType> kinds[] = {{CodecId::AppShare, CollabType::AppShare},
                                                    {CodecId::DesktopShare, CollabType::DesktopShare}};
    for (const auto& [codec, kind] : kinds) {
        Connect("broken", SessionOffer(codec));
        Connect("stopped", SessionOffer(codec));
        engine.OnChannelEvent("broken", ChannelEventCode::ShareFailed);
        engine.OnChannelEvent("broken", ChannelEventCode::ShareEnded);
        engine.OnChannelEvent("stopped", ChannelEventCode::ShareEnded);
        EXPECT_THAT(Shown(), ElementsAre(Notice(SessionEnded, "broken") + " lost", Notice(SessionEnded, "stopped")));
        EXPECT_FALSE(engine.HasSessionWith("bob", kind));
    }
}

TEST_F(CallFlow, OnlyAPeerThatStopsAnsweringLosesItsCalls) {
    Connect("bob's");
    Connect("carol's", AudioOffer("carol"));  // Holds Bob's.
    Connect("share", SessionOffer(CodecId::FileTransfer));

    // Shown offline by choice, or answering again: the calls go on.
    Stack().OnPresence("bob", "Offline");
    Stack().OnPresenceLost("bob");
    Stack().OnPeerUnreachable("dave");
    EXPECT_THAT(Shown(), IsEmpty());

    Stack().OnPeerUnreachable("bob");
    EXPECT_THAT(Shown(), testing::UnorderedElementsAre("log Incoming", Notice(CallEnded, "bob's") + " lost",
                                                       Notice(SessionCancelled, "share") + " lost"));
    EXPECT_FALSE(engine.HasSessionWith("bob", CollabType::FileTransfer));
    EXPECT_TRUE(engine.MuteCall("carol's"));
    EXPECT_FALSE(engine.MuteCall("bob's"));
}

TEST_F(CallFlow, DeletingAContactEndsOnlyItsOwnShare) {
    SessionDescription share = SessionOffer(CodecId::AppShare);
    Connect("a", share);
    share.RemoteSipId = "carol";
    Connect("b", share);
    engine.EndSessionsWithContact("carol");
    Shown();
    EXPECT_TRUE(engine.HasSessionWith("bob", CollabType::AppShare));
    EXPECT_FALSE(engine.HasSessionWith("carol", CollabType::AppShare));
}

/// Writes down what the engine asks of the sharing side.
struct ShareRequests final : DesktopShareController {
    void StartAppShareSession(const std::string& key, const CallRecord& call) override {
        lines.Push("start " + key + " " + std::to_string(call.A.Channel));
    }
    void StartDesktopShareSession(const std::string& key, const CallRecord& call) override {
        lines.Push("start desktop " + key + " " + std::to_string(call.A.Channel));
    }
    void StopSession(const std::string& key, int32_t partyId, bool keepReporting) override {
        lines.Push("stop " + key + " " + std::to_string(partyId) + (keepReporting ? " reporting" : ""));
    }
    void AddSharedWindow(const std::string&, WindowHandle) override {}
    void RemoveSharedWindow(const std::string&, WindowHandle) override {}

    Inbox<std::string> lines;
};

TEST_F(CallFlow, OnlyThePeerOfAConnectedShareHasItStartedAgain) {
    const auto sharing = std::make_shared<ShareRequests>();
    engine.SetDesktopShareController(sharing);
    Connect("shared", SessionOffer(CodecId::AppShare));
    Ring("ringing", SessionOffer(CodecId::AppShare));
    engine.MediaAssist("shared");
    Shown();
    const std::string started = sharing->lines.Next().value();
    const std::string party = SplitAtFirst(started, "shared ").second;
    ASSERT_NE(party, "0");

    const auto restart = [&](const std::string& from, const std::string& callId) {
        Stack().OnInstantMessage(from, kSynchronizationContentType,
                                 "<?xml version='1.0'?><synchronize><type>Sweeping</type><feature>appshare</feature>"
                                 "<callid>" +
                                     callId + "</callid></synchronize>");
        Shown();
        return sharing->lines.Drain();
    };
    EXPECT_THAT(restart("carol", "shared"), IsEmpty());
    EXPECT_THAT(restart("", "shared"), IsEmpty());
    EXPECT_THAT(restart("bob", "unknown"), IsEmpty());
    EXPECT_THAT(restart("bob", "ringing"), IsEmpty());  // Not yet accepted: a start would share it unasked.
    // The party alone, so that the other parties of a conference keep watching.
    EXPECT_THAT(restart("bob", "shared"), ElementsAre("stop shared " + party, started));
}

TEST_F(CallFlow, ARecordingStaysInItsFolderAndIsOfferedAtTheEnd) {
    const std::string callId = "../../outside";
    Connect(callId, VideoOffer());
    engine.RecordVideoCallBegin(callId);
    EXPECT_FALSE(Stack().HasSingleActiveCall());

    const std::string sound = RecordingBasePath(callId) + ".wav";
    EXPECT_EQ(std::filesystem::path(sound).parent_path(), RecordingFolder());
    ASSERT_TRUE(WriteFileAtomically(sound, "RIFF"));
    engine.EndSession(callId, false);
    EXPECT_THAT(Shown(), ElementsAre("recording", kVideoOver));
}

}  // namespace
}  // namespace ilumerio::test
