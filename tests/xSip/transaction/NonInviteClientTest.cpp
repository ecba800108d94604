/*
 * Drives client transactions for requests other than INVITE on the fixture's own clock and checks
 * what they send and report. Begin starts a request and drops the note of its first sending,
 * Answer feeds back a response built from that request, and Pass lets repeats and time-outs fall
 * due. Expected times count from the start of the test, not of the request, since the clock runs
 * on.
 */
#include "tests/xSip/transaction/TransactionFixture.h"
#include "xSip/transaction/NonInviteClientTransaction.h"

namespace ilumerio {
namespace {

using namespace sample;
using namespace std::chrono_literals;
using Client = NonInviteClientTransaction;
using Request = std::function<void(Client&)>;

class NonInviteClient : public TransactionFixture {
protected:
    // Returns a copy, because m_Sent may move its elements when more is sent. Emptying the story
    // also drops what earlier steps left unread.
    SipMessage Begin(const Request& request) {
        Open<Client>(request);
        Happened();
        return m_Sent.back();
    }

    // These read m_Config when they are called, so a test can change the transport before Begin.
    const Request kRegister = [this](Client& t) { t.SendRegister(m_Config); };
    const Request kUnregister = [this](Client& t) { t.SendUnregister(m_Config); };
    const Request kMessage = [this](Client& t) { t.SendMessage(m_Config, {"bob", "text/plain", "hi"}); };
    const Request kPublish = [this](Client& t) { t.SendPublish(m_Config, true); };
    const Request kSubscribe = [this](Client& t) { t.SendPresenceSubscribe(m_Config, {"bob", 900, "presence"}); };
    const Request kOptions = [this](Client& t) { t.SendOptions(m_Config, "bob", "signedout"); };
    const Request kKeepAlive = [this](Client& t) { t.SendKeepAliveOptions(m_Config, "bob"); };
    const Request kNotice = [this](Client& t) { t.SendP2PInfo(m_Config, "bob", "P-P2P: action=Active\r\n", "", 1); };
    const Request kEliminate = [this](Client& t) {
        t.SendP2PInfo(m_Config, "bob", "P-P2P: action=Eliminate\r\n", "", 1);
    };
    const Request kRefer = [this](Client& t) { t.SendRefer(m_Config, "bob", "carol", Dialog()); };
    const Request kUpdate = [this](Client& t) { t.SendUpdate(m_Config, AudioCall(), {}, Dialog(), "Handoff"); };
};

// The gaps double from 1.5 s but stop at 4 s: 1500, then +3000, +4000, +4000.
TEST_F(NonInviteClient, IsRepeatedAtMostEveryFourSeconds) {
    const SipMessage request = Begin(kRegister);
    Pass(13s);
    EXPECT_EQ(Happened(), (Story{"1500:REGISTER", "4500:REGISTER", "8500:REGISTER", "12500:REGISTER"}));
    Answer(request, 200);

    // A server that has answered 100 repeats the request itself.
    m_Config.dialoutActive = true;
    // Begun at 13 s, so the time-out of 36 s falls at 49000.
    Answer(Begin(kRegister), 100);
    Pass(60s);
    EXPECT_EQ(Happened(), Story{"49000:Result 408"});
}

// Here the gaps double without a cap (1500, 3000, 6000, 12000); the next repeat would fall at
// 46500, after the time-out.
TEST_F(NonInviteClient, AnUpdateIsRepeatedLikeAnInvite) {
    Begin(kUpdate);
    Pass(60s);
    EXPECT_EQ(Happened(), (Story{"1500:UPDATE", "4500:UPDATE", "10500:UPDATE", "22500:UPDATE", "36000:Result 408"}));
}

// Over TCP nothing is repeated, so the story holds just the time-outs: 48 s for the keep-alive and
// 72 s for the Eliminate notice, against 36 s for a MESSAGE.
TEST_F(NonInviteClient, PeersGetLongerToAnswer) {
    m_Config.transport = SipTransportKind::Tcp;
    Begin(kKeepAlive);
    Begin(kEliminate);
    Pass(2min);
    EXPECT_EQ(Happened(),
              (Story{"48000:Result 408", "48000:KeepAliveResult 408", "72000:Result 408", "72000:PeerEliminated"}));
}

TEST_F(NonInviteClient, AMessageThatNobodyAnswersFails) {
    m_Config.transport = SipTransportKind::Tcp;
    Begin(kMessage);
    Pass(40s);
    EXPECT_EQ(Happened(), (Story{"36000:MessageFailed 408", "36000:Result 408"}));
    EXPECT_EQ(Last<results::MessageFailed>().message.body, "hi");
    ExpectNothingLeft();
}

// The second, identical answer and the 36 s after it must add nothing: a note made during Pass
// would carry a time, and no story here has one. Stories without a Result give RemoveFinished
// nothing to remove, so those transactions must leave the table by its own doing.
TEST_F(NonInviteClient, ReportsEachFinalAnswerOnceAndLeavesNothingBehind) {
    const std::tuple<Request, int, Story> cases[] = {
        {kRegister, 401, {"Challenge 401"}},
        {kRegister, 403, {"Result 403"}},
        {kUnregister, 403, {"Result 998"}},
        {kUnregister, 407, {"Challenge 407"}},
        {kMessage, 200, {"Result 200"}},
        {kMessage, 202, {}},
        {kMessage, 410, {"MessageFailed 410", "Result 410"}},
        {kPublish, 200, {"PublishResult", "Result 200"}},
        {kPublish, 423, {"PublishResult"}},
        {kSubscribe, 202, {"SubscribeAccepted", "Result 202"}},
        {kSubscribe, 489, {"Result 489"}},
        {kOptions, 200, {}},
        {kKeepAlive, 404, {"KeepAliveResult 200", "Result 200"}},
        {kNotice, 200, {"P2PInfoAnswer"}},
        {kNotice, 410, {"Result 200"}},
        {kEliminate, 200, {"PeerEliminated", "Result 200"}},
        {kRefer, 202, {"ReferResult", "Result 202"}},
        {kRefer, 407, {"ReferResult", "Result 407"}},
        {kUpdate, 202, {"ACK", "InviteProgress 202", "Result -1"}},
        {kUpdate, 480, {"Result 480"}},
    };
    for (const auto& [begin, code, story] : cases) {
        const SipMessage request = Begin(begin);
        Answer(request, code, "P-P2P: action=Active\n");
        Answer(request, code, "P-P2P: action=Active\n");
        Pass(36s);
        EXPECT_EQ(Happened(), story) << MethodName(request.Method()) << " " << code;
        ExpectNothingLeft();
    }
}

// The first 407 is reported as a MessageChallenge with the message, the new challenge and the
// Call-ID, which the retry hands back. A 407 to the retry is a failure, even with a newer nonce.
TEST_F(NonInviteClient, AMessageSurvivesAnExpiredNonceButNotASecondChallenge) {
    m_Config.keepCallIdOnRetry = true;
    const SipChallenge stale{ChallengeKind::ProxyAuthenticate, "Digest realm=r,nonce=old"};
    const SipMessage first = Begin([&](Client& t) {
        t.SendMessageWithAuth(m_Config, {"bob", "text/html", "hi"}, stale);
    });
    Answer(first, 407, "Proxy-Authenticate: Digest realm=r,nonce=new\n");
    EXPECT_EQ(Happened(), Story{"MessageChallenge 407"});

    const auto retry = Last<results::MessageChallenge>();
    const SipMessage second =
        Begin([&](Client& t) { t.SendMessageWithAuth(m_Config, retry.message, retry.challenge, retry.callId); });
    // The body gains a line end on the wire, while the reported message keeps the text as it was
    // given.
    EXPECT_EQ(std::tuple(second.ToUser(), second.Body(), second.CallId()), std::tuple("bob", "hi\n", first.CallId()));
    EXPECT_THAT(second.Text(), testing::HasSubstr("nonce=\"new\""));

    Answer(second, 407, "Proxy-Authenticate: Digest realm=r,nonce=newer\n");
    EXPECT_EQ(Happened(), (Story{"MessageFailed 407", "Result 407"}));
    EXPECT_EQ(Last<results::MessageFailed>().message.body, "hi");
}

TEST_F(NonInviteClient, ASubscribeThatIsNoLongerRepeatedStillTakesItsAnswer) {
    const SipMessage answered = Begin(kSubscribe);
    const SipMessage ignored = Begin(kSubscribe);
    for (const SipMessage* request : {&answered, &ignored})
        m_Table.FindByCallId<Client>(request->CallId(), [](const Client&) { return true; })->StopRetransmission();
    Pass(20s);
    Answer(answered, 200, "Expires: 600\n");
    // 20 s and 16 s make the 36 s at which the unanswered subscribe leaves the table, without
    // reporting a 408.
    Pass(16s);
    EXPECT_EQ(Happened(), (Story{"SubscribeAccepted", "Result 200"}));
    EXPECT_EQ(Last<results::SubscribeAccepted>().expiry, 600);
    ExpectNothingLeft();
}

}  // namespace
}  // namespace ilumerio
