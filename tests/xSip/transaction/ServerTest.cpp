/*
 * Checks how server transactions answer requests: which responses go out and are repeated, what is
 * reported, and when a transaction gives up. Each is opened with the parsed request; later copies,
 * ACK and CANCEL come in through Receive, which looks for the owner in the table. The INVITE tests
 * use one key throughout, so ExpectNothingLeft or an equal wait comes before the next INVITE is
 * begun.
 */
#include "tests/xSip/transaction/TransactionFixture.h"
#include "xSip/transaction/InviteServerTransaction.h"
#include "xSip/transaction/NS_Transaction.h"

#include <span>

namespace ilumerio {
namespace {

using namespace sample;
using namespace std::chrono_literals;

/// A request with the key of `Invite()`, and only the Via of the proxy.
std::string Request(std::string_view method, std::string_view lines = "", std::string_view body = "") {
    // The length is taken before Crlf goes over the text, so the bodies given here hold no line
    // breaks.
    return Crlf(
        FormatString("%s sip:ann@x.org SIP/2.0\nVia: SIP/2.0/UDP p1;branch=b1\nFrom: <sip:bob@y.org>;tag=his\n"
                     "To: <sip:ann@x.org>\nCall-ID: call\nCSeq: 7 %s\n%sContent-Length: %d\n\n%s",
                     method, method, lines, body.size(), body));
}

class InviteServer : public TransactionFixture {
protected:
    // Consumes the notes of the 100 and the IncomingInvite, but the 100 stays in m_Sent and the
    // report can still be had from Last. The reference is good until the transaction has reported
    // its Result and the fixture removes it.
    InviteServerTransaction& Begin() {
        auto& transaction =
            Open<InviteServerTransaction>([&](auto& t) { t.ReceiveInvite(Parsed(Invite(), m_Config)); });
        EXPECT_EQ(Happened(), (Story{"100", "IncomingInvite"}));
        return transaction;
    }
};

TEST_F(InviteServer, AnswersUnderTheTagThatItReportedUntilItGivesUp) {
    InviteServerTransaction& transaction = Begin();
    transaction.SendRinging();
    // While it rings, a repeated INVITE gets the 100 again, not the 180; after SendOk it gets the
    // 200.
    Receive(Invite());
    transaction.SendOk(m_Config, AudioCall(), "");
    Receive(Invite());
    EXPECT_EQ(Happened(), (Story{"180", "100", "200", "200"}));

    const std::string tag = Last<results::IncomingInvite>().toTag;
    EXPECT_NE(tag, "");
    // The first message sent is the 100 from Begin, so index 1 is the 180.
    EXPECT_EQ(m_Sent[1].ToTag(), tag);
    EXPECT_EQ(m_Sent.back().ToTag(), tag);

    // After the 200, neither an ACK nor a CANCEL finds a transaction, and the 200 goes on being
    // repeated.
    EXPECT_FALSE(Receive(Request("ACK")));
    EXPECT_FALSE(Receive(Request("CANCEL")));
    Pass(13s);
    EXPECT_EQ(Happened(), (Story{"1500:200", "4500:200", "8500:200", "12500:200"}));
    // The repeats from 16500 to 32500 fall in these 20 s and are dropped unread; the next would
    // come at 36500, after the end at 36000.
    Pass(20s);
    Happened();
    Pass(1min);
    EXPECT_EQ(Happened(), (Story{"36000:InviteProgress 0", "36000:Result 999"}));
    ExpectNothingLeft();
}

// The gaps start at 500 ms and double up to 4 s, and the end comes at 32 s instead of 36 s.
// InviteProgress then gives -2 for a 200 that was never acknowledged.
TEST_F(InviteServer, BehindAProviderThe200KeepsTheTimersOfTheStandard) {
    m_Config.dialoutActive = true;
    Begin().SendOk(m_Config, AudioCall(), "");
    Pass(33s);
    EXPECT_EQ(Happened(),
              (Story{"200", "500:200", "1500:200", "3500:200", "7500:200", "11500:200", "15500:200", "19500:200",
                     "23500:200", "27500:200", "31500:200", "32000:InviteProgress -2", "32000:Result 999"}));
    ExpectNothingLeft();

    // A refusal is no call that must be hung up.
    Begin().SendUnsupportedMediaType(m_Config);
    Pass(33s);
    // Begun at 33 s, so the end falls at 33000 + 32000. The last note but one is picked because
    // repeats of the refusal come before it.
    EXPECT_EQ(Happened().end()[-2], "65000:InviteProgress 0");
    ExpectNothingLeft();
}

TEST_F(InviteServer, EveryServerKindAnswersUnderTheReportedTag) {
    for (const char* kind : {"", "OCS", "IMS", "VCS"}) {
        m_Config = Account("ann", kind);
        InviteServerTransaction& transaction = Begin();
        transaction.SendRinging();
        transaction.SendOk(m_Config, AudioCall(), "");
        EXPECT_EQ(Happened(), (Story{"180", "200"})) << kind;

        const std::string tag = Last<results::IncomingInvite>().toTag;
        EXPECT_NE(tag, "") << kind;
        for (const SipMessage& answer : std::span(m_Sent).last(2))
            EXPECT_EQ(answer.ToTag(), tag) << kind << "\n" << answer.Text();
        // Lets the transaction time out, since the next round begins an INVITE with the same key.
        Pass(1min);
        Happened();
        ExpectNothingLeft();
    }
}

// An INVITE that is not yet answered does not time out here: 10 minutes add no note. The 487 must
// take its Via list from the INVITE, because the CANCEL carries only that of the proxy.
TEST_F(InviteServer, The487ReturnsByTheWayOfTheInvite) {
    Begin();
    Pass(10min);
    Receive(Request("CANCEL"));
    EXPECT_EQ(Happened(), (Story{"InviteProgress 0", "200", "487", "Result 999"}));
    EXPECT_EQ(m_Sent.back().ViaList(), Parsed(Invite()).ViaList());
    EXPECT_EQ(m_Sent.back().Method(), SipMethod::Invite);
    EXPECT_EQ(m_Sent.back().ToTag(), Last<results::IncomingInvite>().toTag);
    ExpectNothingLeft();
}

// Over UDP every final answer to an INVITE is repeated until its ACK, which is absorbed, and given again to a repeated
// INVITE; one never acknowledged is given up at the time-out.
TEST_F(InviteServer, ARefusalOrRedirectionIsRepeatedUntilItsAck) {
    const std::pair<std::string, std::function<void(InviteServerTransaction&)>> finals[] = {
        {"415", [&](auto& transaction) { transaction.SendUnsupportedMediaType(m_Config); }},
        {"480", [&](auto& transaction) { transaction.SendTemporarilyUnavailable(m_Config); }},
        {"302", [&](auto& transaction) { transaction.SendRedirect(m_Config, "carol"); }},
    };
    for (const auto& [code, send] : finals) {
        Milliseconds start = Now();
        // Reads start by reference, so setting start anew moves the expected times of the second
        // half.
        const auto at = [&](int milliseconds, const std::string& what) {
            return std::to_string((start + Milliseconds(milliseconds)).count()) + ":" + what;
        };
        send(Begin());
        Pass(2s);
        Receive(Invite());
        // The first ACK stops the repeats, so none comes at 4500. The transaction stays another 5
        // s to absorb the second ACK and ends at 2000 + 5000 = 7000.
        Receive(Request("ACK"));
        Receive(Request("ACK"));
        Pass(1min);
        EXPECT_EQ(Happened(), (Story{code, at(1500, code), code, at(7000, "Result -100")})) << code;
        ExpectNothingLeft();

        // A CANCEL that crossed the answer changes nothing, and gets only its own 200 (RFC 3261 9.2).
        start = Now();
        send(Begin());
        EXPECT_TRUE(Receive(Request("CANCEL")));
        Pass(1min);
        Story expected{code, "200"};
        for (const int repeat : {1500, 4500, 8500, 12500, 16500, 20500, 24500, 28500, 32500})
            expected.push_back(at(repeat, code));
        expected.insert(expected.end(), {at(36000, "InviteProgress 0"), at(36000, "Result 999")});
        EXPECT_EQ(Happened(), expected) << code;
        ExpectNothingLeft();
    }
}

// A stream loses no refusal, and only a 200 is repeated over it: a hop beyond the stream may still be UDP.
TEST_F(InviteServer, OverAStreamOnlyThe200IsRepeated) {
    m_Config.transport = SipTransportKind::Tls;
    Begin().SendUnsupportedMediaType(m_Config);
    // Though it is not repeated, the refusal still waits the full 36 s for its ACK.
    Pass(1min);
    EXPECT_EQ(Happened(), (Story{"415", "36000:InviteProgress 0", "36000:Result 999"}));
    ExpectNothingLeft();

    Begin().SendOk(m_Config, AudioCall(), "");
    Pass(5s);
    EXPECT_EQ(Happened(), (Story{"200", "61500:200", "64500:200"}));
    Pass(1min);
    Happened();
    ExpectNothingLeft();
}

using NonInviteServer = TransactionFixture;

TEST_F(NonInviteServer, ARepeatedRequestIsAnsweredAgainButReportedOnce) {
    // The body looks like a From header, while fromUser must come from the real one.
    const std::string message = Request("MESSAGE", "Content-Type: text/plain\n", "From: sip:boss@x");
    Open<NS_Transaction>([&](auto& t) { t.Complete(m_Config, Parsed(message)); });
    Receive(message);
    Pass(36s);
    EXPECT_EQ(Happened(), (Story{"200", "IncomingMessage", "200", "36000:Result 999"}));
    EXPECT_EQ(Last<results::IncomingMessage>().fromUser, "bob");

    Open<NS_Transaction>([&](auto& t) { t.SendAccepted(m_Config, Parsed(Request("REFER"))); });
    EXPECT_TRUE(Receive(Request("REFER")));
    EXPECT_EQ(Happened(), (Story{"202", "202"}));
}

// A repeated notice brings a second report but no second 200. In the answer, each value equal to
// the third argument is replaced by the second: both `a` become `new`, and `b` stays.
TEST_F(NonInviteServer, APeersNoticeIsLeftToTheStack) {
    const std::string notice = Request("INFO", "P-P2P: action=Active\nMax-Forwards: 2\n", "<v>a</v><v>b</v><v>a</v>");
    const auto begin = [&](auto& t) { t.OnInfoRequest(m_Config, Parsed(notice)); };
    Open<NS_Transaction>(begin).SendP2PInfoResponse(m_Config, "new", "a", 200);
    Receive(notice);
    EXPECT_EQ(Happened(), (Story{"IncomingP2PInfo", "200", "RepeatedP2PInfo"}));
    EXPECT_EQ(m_Sent.back().Body(), "<v>new</v><v>b</v><v>new</v>\n");
    const auto info = Last<results::RepeatedP2PInfo>().info;
    EXPECT_EQ(std::tuple(info.fromUser, info.sourceAddress, info.sourcePort, info.p2p, info.maxForwards),
              std::tuple("bob", "192.0.2.1", 5070, "action=Active", 2));

    Open<NS_Transaction>(begin);  // Never answered.
    Pass(36s);
    ExpectNothingLeft();
}

// The clock stands still while the notices are opened, so all 10,000 are in the table together.
// Its buckets, more than 30,000 then, must fall to 3,072 or fewer once it is empty.
TEST_F(NonInviteServer, ABurstOfNoticesLeavesNoLargeIndexesBehind) {
    constexpr int kNotices = 10'000;
    for (int i = 0; i < kNotices; ++i) {
        const std::string notice = Crlf(
            FormatString("INFO sip:ann@x.org SIP/2.0\nVia: SIP/2.0/UDP p1;branch=b%d\nFrom: <sip:bob@y.org>;tag=his\n"
                         "To: <sip:ann@x.org>\nCall-ID: notice%d\nCSeq: 1 INFO\nContent-Length: 0\n\n",
                         i, i));
        Open<NS_Transaction>([&](auto& t) { t.Complete(m_Config, Parsed(notice)); });
    }
    EXPECT_GT(m_Table.Buckets(), 3u * kNotices);
    Pass(36s);
    ExpectNothingLeft();
    EXPECT_LE(m_Table.Buckets(), 3u * 1024);
}

// The gaps between repeats of the 202 double without the cap of 4 s, and the ACK finds no
// transaction and does not stop them.
TEST_F(NonInviteServer, TheAnswerToAnUpdateIsRepeated) {
    auto& transaction = Open<NS_Transaction>([&](auto& t) { t.SendTrying(m_Config, Parsed(Request("UPDATE"))); });
    Receive(Request("UPDATE"));
    transaction.SendUpdateAccepted(m_Config, AudioCall());
    EXPECT_FALSE(Receive(Request("ACK")));
    Pass(1min);
    EXPECT_EQ(Happened(),
              (Story{"100", "100", "202", "1500:202", "4500:202", "10500:202", "22500:202", "36000:Result 999"}));
    EXPECT_THAT(m_Sent.back().Text(), testing::StartsWith("SIP/2.0 202 Ok\r\n"));
    ExpectNothingLeft();
}

}  // namespace
}  // namespace ilumerio
