#include "tests/xSip/transaction/TransactionFixture.h"
#include "xSip/transaction/InviteClientTransaction.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

using namespace sample;
using namespace std::chrono_literals;

class InviteClient : public TransactionFixture {
protected:
    SipMessage Begin(InviteChange change = InviteChange::None) {
        m_Transaction = &Open<InviteClientTransaction>([&](InviteClientTransaction& t) {
            if (change == InviteChange::None) return t.SendInvite(m_Config, AudioCall(), {}, "call");
            if (change == InviteChange::AddVideo) return t.SendReInviteWithVideo(m_Config, AudioCall(), {}, Dialog());
            if (change == InviteChange::RemoveVideo) return t.SendReInviteWithoutVideo(m_Config, AudioCall(), Dialog());
            t.SendHoldReInvite(m_Config, AudioCall(), Dialog(), change == InviteChange::Hold);
        });
        EXPECT_EQ(Happened(), Story{"INVITE"});
        return m_Sent.back();
    }

    SipMessage Cancel(const SipMessage& invite) {
        Answer(invite, 100, "", "", "");
        m_Transaction->SendCancel(m_Config, AudioCall());
        Happened();
        return m_Sent.back();
    }

    InviteClientTransaction* m_Transaction = nullptr;
};

TEST_F(InviteClient, IsRepeatedToASilentPeerOnlyOverUdp) {
    Begin();
    Pass(60s);
    EXPECT_EQ(Happened(), (Story{"1500:INVITE", "4500:INVITE", "10500:INVITE", "22500:INVITE", "36000:Result 408"}));

    m_Config.transport = SipTransportKind::Tls;
    Begin();
    Pass(60s);
    EXPECT_EQ(Happened(), Story{"96000:Result 408"});
    ExpectNothingLeft();
}

TEST_F(InviteClient, TakesItsTimersWithItWhenItGoes) {
    auto unlisted = Make<InviteClientTransaction>([&](auto& t) { t.SendInvite(m_Config, AudioCall(), {}, "call"); });
    EXPECT_EQ(Happened(), Story{"INVITE"});
    unlisted.reset();
    ExpectNothingLeft();
}

TEST_F(InviteClient, RingsForAsLongAsItTakesAndConnects) {
    const SipMessage invite = Begin();
    Answer(invite, 183);
    Pass(10min);
    Answer(invite, 180, "", "sdp");
    Answer(invite, 183, "", "sdp");
    EXPECT_EQ(Happened(), (Story{"EarlyDialog", "InviteProgress 180", "ReferProgress 183", "EarlyDialog",
                                 "InviteProgress 183", "ReferProgress 180", "EarlyDialog", "ReferProgress 183"}));

    EXPECT_FALSE(Answer(invite, 200, "", "sdp", "fork"));
    Answer(invite, 200, "Record-Route: <sip:p;lr>\n", "sdp");
    EXPECT_EQ(Happened(), (Story{"DialogConfirmed", "ACK", "InviteProgress 200", "ReferProgress 200", "Result 200"}));
    EXPECT_THAT(m_Sent.back().Text(), testing::StartsWith("ACK sip:bob@b SIP/2.0\r\nRoute: <sip:p;lr>\r\n"));
    // The ACK of a 2xx is a transaction of its own.
    EXPECT_THAT(m_Sent.back().Branch(), testing::AllOf(testing::StartsWith("z9hG4bK"), testing::Ne(invite.Branch())));
    EXPECT_EQ(m_Sent.back().ToTag(), "his");
    ExpectNothingLeft();
}

// A call being forwarded (181) or queued (182) is as answered for the time-out as one that rings: the INVITE is no
// longer repeated, and a change is cancelled at 36 s rather than ending the dialog.
TEST_F(InviteClient, AnyProvisionalAnswerStopsTheRepeatsAndTheTimeOut) {
    for (const int code : {181, 182, 199}) {
        Answer(Begin(), code, "", "", "");
        Pass(60s);
        EXPECT_EQ(Happened(), Story{}) << code;

        const Milliseconds cancelled = Now() + 36s;
        const SipMessage hold = Begin(InviteChange::Hold);
        Answer(hold, code);
        Pass(37s);
        EXPECT_EQ(Happened(), Story{std::to_string(cancelled.count()) + ":CANCEL"}) << code;
        Answer(m_Sent.back(), 200);
        Answer(hold, 487);
        EXPECT_EQ(Happened(), (Story{"ACK", "HoldResult 487", "Result -100", "Result 487"})) << code;
    }
}

/// The Request-URI and the Route lines of a request: where it goes.
std::string WayOf(const SipMessage& request) {
    std::string way;
    for (const std::string& line : Split(request.Text(), '\n')) {
        if (way.empty()) way = TextBetween(line, " ", " SIP/2.0");
        if (line.starts_with("Route:")) way += "|" + line;
    }
    return way;
}

// The ACK of a refused change goes the change's own way, to the far end's Contact through the dialog's route, as does
// that of the 487 after the change was cancelled (RFC 3261 17.1.1.3).
TEST_F(InviteClient, TheAckOfARefusedChangeGoesTheChangesWay) {
    using enum InviteChange;
    for (const InviteChange change : {Hold, Resume, AddVideo, RemoveVideo}) {
        const SipMessage reInvite = Begin(change);
        EXPECT_EQ(WayOf(reInvite), "sip:bob@10.0.0.9;ob|Route: <sip:p1;lr>, <sip:p2;lr>\r");
        Answer(reInvite, 488);
        EXPECT_EQ(WayOf(m_Sent.back()), WayOf(reInvite)) << m_Sent.back().Text();
        EXPECT_EQ(m_Sent.back().Branch(), reInvite.Branch());
        Happened();
    }

    const SipMessage hold = Begin(Hold);
    Answer(hold, 100);
    Pass(36s);
    Answer(m_Sent.back(), 200);
    Answer(hold, 487);
    EXPECT_EQ(Happened(), (Story{"36000:CANCEL", "ACK", "HoldResult 487", "Result -100", "Result 487"}));
    EXPECT_EQ(WayOf(m_Sent.back()), WayOf(hold));

    // So too that of a refused call behind a provider whose INVITE carries the registration's route.
    m_Config.serverKind = "IMS";
    m_Config.ims.path = "<sip:edge;lr>";
    m_Config.ims.serviceRoute = "<sip:core;lr>";
    const SipMessage invite = Begin();
    Answer(invite, 486);
    EXPECT_EQ(WayOf(invite), "sip:bob@x.org;transport=UDP|Route: <sip:edge;lr>, <sip:core;lr>\r");
    EXPECT_EQ(WayOf(m_Sent.back()), WayOf(invite)) << m_Sent.back().Text();
    Happened();
    ExpectNothingLeft();
}

TEST_F(InviteClient, BehindAProviderTheRouteSetRunsBackwardsFromTheRecordRoute) {
    m_Config.dialoutActive = true;
    Answer(Begin(), 200, "Record-Route: <sip:callee-side;lr>, <sip:caller-side;lr>\n");
    EXPECT_EQ(Happened(), (Story{"DialogConfirmed", "ACK", "InviteProgress 200", "ReferProgress 200", "Result 200"}));
    EXPECT_EQ(Last<results::DialogConfirmed>().routeSet, "<sip:caller-side;lr>, <sip:callee-side;lr>");
    EXPECT_THAT(m_Sent.back().Text(), testing::HasSubstr("Route: <sip:caller-side;lr>\r\nRoute: <sip:callee-side;lr>"));
}

TEST_F(InviteClient, ReportsEachFinalAnswer) {
    using enum InviteChange;
    const std::tuple<InviteChange, int, Story> cases[] = {
        {None, 486, {"CallRejected 486", "ACK", "DialogEnded", "Result 486"}},
        {None, 302, {"Redirected", "ACK", "DialogEnded", "Result 302"}},
        {Hold, 302, {"ACK", "HoldResult 302", "Result -100", "Result 302"}},
        {None, 401, {"ACK", "DialogEnded", "Result 401"}},
        {None, 407, {"ACK", "DialogEnded", "Challenge 407"}},
        {Hold, 200, {"ACK", "HoldResult 200", "Result -100"}},
        {Resume, 488, {"ACK", "HoldResult 488", "Result -100", "Result 488"}},
        {Hold, 481, {"ACK", "HoldResult 481", "Result -100", "DialogEnded", "Result 481"}},
        {AddVideo, 408, {"ACK", "VideoAddRejected", "DialogEnded", "Result -100"}},
        {Hold, 407, {"ACK", "HoldResult 407", "Result -100", "Challenge 407"}},
        {AddVideo, 200, {"ACK", "VideoAdded", "Result -100"}},
        {AddVideo, 480, {"ACK", "VideoAddRejected", "Result -100"}},
        {RemoveVideo, 200, {"ACK", "Result -100"}},
        {RemoveVideo, 481, {"ACK", "DialogEnded", "Result 481"}},
        {RemoveVideo, 408, {"ACK", "DialogEnded", "Result 408"}},
        {RemoveVideo, 488, {"ACK", "Result 488"}},  // A refused change leaves the dialog as it was.
    };
    for (const auto& [change, code, story] : cases) {
        Answer(Begin(change), code);
        Pass(36s);
        EXPECT_EQ(Happened(), story);
        ExpectNothingLeft();
    }

    EXPECT_EQ(Last<results::Redirected>().target, "bob");

    m_Config = Account("ann", "OCS");
    m_Config.authenticateOn401 = true;
    Answer(Begin(), 401);
    EXPECT_EQ(Happened(), (Story{"DialogEnded", "Result 401"}));
}

TEST_F(InviteClient, ACancelledCallEndsWithThe487ThoughAProxyAnsweredTheCancel) {
    const SipMessage invite = Begin();
    const SipMessage cancel = Cancel(invite);
    // Like any request but INVITE, until it is answered; and nobody acknowledges the answer.
    Pass(5s);
    EXPECT_EQ(Happened(), (Story{"1500:CANCEL", "4500:CANCEL"}));
    Answer(cancel, 200, "", "", "proxy");
    Pass(10s);
    Answer(invite, 487);
    EXPECT_EQ(Happened(), (Story{"ACK", "DialogEnded", "Result 487"}));
    EXPECT_EQ(cancel.ToTag(), "");
    ExpectNothingLeft();
}

// Toward OCS the CANCEL goes without a branch, and so does its answer, which is then known by what the CANCEL carried.
// The call ends as a cancelled call does toward any other server: the CANCEL is no longer repeated, and the 487 is no
// refusal.
TEST_F(InviteClient, TheBranchlessAnswerToAnOcsCancelIsKnownByWhatTheCancelCarried) {
    m_Config = Account("ann", "OCS");
    const SipMessage invite = Begin();
    const SipMessage cancel = Cancel(invite);
    ASSERT_EQ(cancel.Branch(), "") << cancel.Text();
    const auto answer = [&](const std::string& via, int32_t cseq, const std::string& method, const std::string& tag) {
        return FormatString(
            "SIP/2.0 200 OK\r\nVia: %s\r\nFrom: <sip:ann@x.org>;tag=%s\r\nTo: <sip:bob@x.org>;tag=his\r\n"
            "Call-ID: %s\r\nCSeq: %d %s\r\nl: 0\r\n\r\n",
            via, tag, cancel.CallId(), cseq, method);
    };
    const std::string ours = "SIP/2.0/UDP 10.0.0.5:5062";
    const std::string& tag = cancel.FromTag();
    const std::tuple<std::string, int32_t, std::string, std::string> strangers[] = {
        {"SIP/2.0/UDP 10.0.0.6:5062", cancel.CSeq(), "CANCEL", tag},
        {"SIP/2.0/TCP 10.0.0.5:5062", cancel.CSeq(), "CANCEL", tag},
        {ours, cancel.CSeq() + 1, "CANCEL", tag},
        {ours, cancel.CSeq(), "INVITE", tag},
        {ours, cancel.CSeq(), "CANCEL", tag + "x"},
    };
    for (const auto& [via, cseq, method, fromTag] : strangers)
        EXPECT_FALSE(Receive(answer(via, cseq, method, fromTag))) << via << " " << cseq << " " << method;

    EXPECT_TRUE(Receive(answer(ours + ";received=192.0.2.7;rport=5062", cancel.CSeq(), "CANCEL", tag)));
    Pass(5s);
    Answer(invite, 487);
    EXPECT_EQ(Happened(), (Story{"ACK", "DialogEnded", "Result 487"}));
    ExpectNothingLeft();

    // Nor is an answer ours while the CANCEL still waits behind the INVITE for a provisional answer.
    const SipMessage waiting = Begin();
    m_Transaction->SendCancel(m_Config, AudioCall());
    EXPECT_FALSE(Receive(answer(ours, waiting.CSeq(), "CANCEL", waiting.FromTag())));
    Answer(waiting, 100, "", "", "");
    EXPECT_EQ(Happened(), (Story{"ReferProgress 100", "CANCEL"}));
    EXPECT_TRUE(Receive(answer(ours, waiting.CSeq(), "CANCEL", waiting.FromTag())));

    // A CANCEL that carried a branch is answered with it; an answer without one is not ours.
    m_Config = Account("ann");
    const SipMessage branched = Cancel(Begin());
    EXPECT_FALSE(Receive(answer(ours, branched.CSeq(), "CANCEL", branched.FromTag())));
}

// The CANCEL and the ACK of its 487 go the INVITE's own way, with its Request-URI and its Route lines, whichever server
// we are signed in to (RFC 3261 9.1, 17.1.1.3).
TEST_F(InviteClient, ACancelAndItsAckRepeatTheInvitesWay) {
    for (const std::string kind : {"", "VCS", "IMS", "OCS"}) {
        m_Config = Account("ann", kind);
        m_Config.ims.path = "<sip:edge;lr>";
        m_Config.ims.serviceRoute = "<sip:core;lr>";
        const SipMessage invite = Begin();
        const SipMessage cancel = Cancel(invite);
        EXPECT_EQ(WayOf(cancel), WayOf(invite)) << kind << "\n" << cancel.Text();
        Answer(cancel, 200, "", "", "proxy");
        Answer(invite, 487);
        EXPECT_THAT(Happened(), testing::Contains("ACK")) << kind;
        EXPECT_EQ(WayOf(m_Sent.back()), WayOf(invite)) << kind << "\n" << m_Sent.back().Text();
        ExpectNothingLeft();
    }
}

TEST_F(InviteClient, ACancelWaitsForAProvisionalAnswer) {
    const SipMessage invite = Begin();
    m_Transaction->SendCancel(m_Config, AudioCall());
    Pass(2s);
    EXPECT_EQ(Happened(), Story{"1500:INVITE"});
    Answer(invite, 180);
    EXPECT_EQ(Happened(), (Story{"EarlyDialog", "InviteProgress 180", "ReferProgress 180", "CANCEL"}));
    EXPECT_EQ(m_Sent.back().Text().find(";tag=his"), std::string::npos);
    Answer(m_Sent.back(), 200);
    Answer(invite, 487);
    EXPECT_EQ(Happened(), (Story{"ACK", "DialogEnded", "Result 487"}));
    ExpectNothingLeft();

    // Nobody ever answered: the INVITE's own time-out ends it, 36 s after the 2 s above.
    Begin();
    m_Transaction->SendCancel(m_Config, AudioCall());
    Pass(36s);
    EXPECT_EQ(Happened(), (Story{"3500:INVITE", "6500:INVITE", "12500:INVITE", "24500:INVITE", "38000:Result 408"}));
    ExpectNothingLeft();
}

TEST_F(InviteClient, ACancelledCallThatIsAnsweredOrIgnoredLeavesNothingBehind) {
    const SipMessage invite = Begin();
    const SipMessage cancel = Cancel(invite);
    Answer(invite, 200);
    EXPECT_EQ(Happened(), (Story{"ACK", "InviteProgress -1"}));
    EXPECT_EQ(Last<results::InviteProgress>().text, "bob|call");
    Answer(cancel, 481);
    Pass(36s);
    EXPECT_EQ(Happened(), Story{});
    ExpectNothingLeft();

    Cancel(Begin());
    Pass(36s);
    EXPECT_EQ(Happened().size(), 9u);  // The CANCEL, up to its own time-out.
    ExpectNothingLeft();
}

}  // namespace
}  // namespace ilumerio
