// What the real servers of test_sip_servers.py cannot be made to do, and the dialects that they do not speak.

#include <atomic>
#include <cctype>
#include <functional>
#include <regex>
#include <set>
#include <vector>

#include "tests/support/Sockets.h"
#include "tests/xSip/message/Rfc4475.h"
#include "tests/xSip/stack/StackFixture.h"
#include "xSip/message/SharedLines.h"
#include "xSip/message/SipMessage.h"
#include "xSip/message/auth/ChallengeParameter.h"
#include "xSip/message/auth/NtlmCiphers.h"
#include "xSip/message/auth/NtlmSession.h"
#include "xUtil/ByteReader.h"
#include "xUtil/text/Coding.h"

namespace ilumerio::test {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

const std::string kSdp = "v=0\r\nc=IN IP4 10.0.0.9\r\nm=audio 6000 RTP/AVP 0\r\n";

/// The server's half of an NTLMv2 handshake (MS-NLMP 3.2.5.1.2), for a server that knows the password.
namespace ntlm {

const std::string kServerChallenge("\x01\x23\x45\x67\x89\xAB\xCD\xEF", 8);

/// The CHALLENGE of MS-NLMP 4.2.4.3, which asks for signing and a key exchange.
std::string Challenge() {
    return Base64Encode(
        HexDecode("4E544C4D53535000020000000C000C003800000033828AE20123456789ABCDEF00000000000000002400240044000000"
                  "060070170000000F53006500720076006500720002000C0044006F006D00610069006E0001000C005300650072007600"
                  "6500720000000000"));
}

std::string Utf16(std::string_view ascii) {
    std::string wide;
    for (const char c : ascii)
        wide += {c, '\0'};
    return wide;
}

std::string Hmac(std::string_view key, std::string_view data) {
    return std::string(AsText(HmacMd5::Compute(AsBytes(key), AsBytes(data))));
}

struct ClientKeys {
    std::string signing, sealing;
};

/// The keys that the client signs with, when its AUTHENTICATE proves that it knows `password`.
std::optional<ClientKeys> Verify(std::string_view authenticate, std::string_view password) {
    const std::string message = Base64Decode(authenticate);
    ByteReader reader(AsBytes(message));
    if (reader.Text(8) != std::string_view("NTLMSSP\0", 8) || reader.U32Le() != 3) return std::nullopt;
    const auto field = [&] {
        const uint16_t length = reader.U16Le();
        reader.Skip(2);
        const uint32_t offset = reader.U32Le();
        return offset + length <= message.size() ? message.substr(offset, length) : "";
    };
    field();  // The LM response, of no use beside an NTLMv2 one.
    const std::string response = field();
    const std::string domain = field();
    const std::string user = field();
    field();  // The workstation.
    const std::string encryptedKey = field();
    if (!reader.Ok() || response.size() <= 16 || encryptedKey.size() != 16) return std::nullopt;

    std::string upperUser;
    for (size_t at = 0; at < user.size(); at += 2)
        upperUser += static_cast<char>(std::toupper(static_cast<unsigned char>(user[at])));
    const std::string passwordHash(AsText(MD4Digest::Digest(AsBytes(Utf16(password)))));
    const std::string responseKey = Hmac(passwordHash, Utf16(upperUser) + domain);
    const std::string proof = Hmac(responseKey, kServerChallenge + response.substr(16));
    if (proof != response.substr(0, 16)) return std::nullopt;

    const Bytes sessionKey = Rc4Transform(AsBytes(Hmac(responseKey, proof)), AsBytes(encryptedKey));
    const auto derive = [&](const std::string& purpose) {
        const std::string magic = "session key to client-to-server " + purpose + " key magic constant" + '\0';
        return std::string(AsText(MD5::Digest(AsBytes(std::string(AsText(sessionKey)) + magic))));
    };
    return ClientKeys{derive("signing"), derive("sealing")};
}

}  // namespace ntlm

class ScriptedServer : public testing::Test, private SockTimerListener {
protected:
    explicit ScriptedServer(bool p2pMode = true) : alice("alice", 2, p2pMode) {}

    void SetUp() override { m_Socket.Start("127.0.0.2", alice.socket.LocalPort()); }
    void TearDown() override { m_Socket.Stop(); }

    /// The account "line1" on this server.
    SipStackConfig ServerAccount(bool presence, const std::string& serverKind) const {
        SipStackConfig config = Account("line1", "127.0.0.2");
        config.proxyAddress = "127.0.0.9";
        config.proxyPort = m_Socket.LocalPort();
        config.presenceEnabled = presence;
        config.serverKind = serverKind;
        config.credentials.imsIdentity = serverKind == "IMS" ? "ims-line" : "";
        return config;
    }

    /// Returns the REGISTER.
    SipMessage Dialout(bool presence, const std::string& serverKind = "", const std::string& answerLines = "") {
        alice.stack.Dialout(ServerAccount(presence, serverKind));
        const SipMessage request = Receive("REGISTER");
        Answer(request, 200, answerLines);
        alice.Take("registration 200");
        return request;
    }

    SipMessage Receive(std::string_view start, std::string_view part = {}) {
        SipMessage message(received.Take(start, part));
        message.Parse();
        return message;
    }

    void Answer(const SipMessage& request, int code, const std::string& lines = "", const std::string& body = "") {
        const DialogInfo parties = request.GetDialogInfo();
        Send(FormatString(
                 "SIP/2.0 %d X\r\nVia: %s\r\nFrom: %s;tag=%s\r\nTo: %s;tag=server\r\nCall-ID: %s\r\nCSeq: %d %s\r\n",
                 code, request.ViaList(), parties.from, request.FromTag(), parties.to, request.CallId(), request.CSeq(),
                 MethodName(request.Method())) +
                 lines,
             body);
    }

    struct Dialog {
        std::string callId = "server.call@host";
        std::string user = "bob";
        std::string toTag;
    };

    /// Returns what tells the answers to this request from others.
    std::string Request(const std::string& method, const Dialog& dialog, const std::string& lines = "",
                        const std::string& body = "") {
        const std::string cseq = FormatString("CSeq: %d %s\r\n", ++m_CSeq, method);
        // The answers go to the server's own address, whatever the Via names, but to the port that it gives.
        Send(FormatString("%s sip:line1@peers.test SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.9:%d;branch=z9hG4bK%d%s\r\n"
                          "From: <sip:%s@peers.test>;tag=server\r\nTo: <sip:line1@peers.test>%s\r\nCall-ID: %s\r\n",
                          method, m_Socket.LocalPort(), m_CSeq, m_Path, dialog.user,
                          dialog.toTag.empty() ? "" : ";tag=" + dialog.toTag, dialog.callId) +
                 cseq + lines,
             body);
        return cseq;
    }

    /// Sends the last request again, or its ACK, with the same branch and sequence number.
    std::string RequestAgain(const std::string& method, const Dialog& dialog, const std::string& lines = "",
                             const std::string& body = "") {
        --m_CSeq;
        return Request(method, dialog, lines, body);
    }

    /// Sends the request of sequence number `cseq` again, word for word, as its sender repeats it late.
    std::string RequestLate(int cseq, const std::string& method, const Dialog& dialog, const std::string& lines = "",
                            const std::string& body = "") {
        const int last = std::exchange(m_CSeq, cseq - 1);
        const std::string sent = Request(method, dialog, lines, body);
        m_CSeq = last;
        return sent;
    }

    /// Sends the last request again as a forking proxy brings it by another path: the same sequence number, another
    /// branch.
    std::string RequestByAnotherPath(const std::string& method, const Dialog& dialog, const std::string& lines = "",
                                     const std::string& body = "") {
        return RequestLateByAnotherPath(m_CSeq, ".other", method, dialog, lines, body);
    }

    /// Sends the request of sequence number `cseq` again under a branch that ends in `path`.
    std::string RequestLateByAnotherPath(int cseq, const std::string& path, const std::string& method,
                                         const Dialog& dialog, const std::string& lines = "",
                                         const std::string& body = "") {
        m_Path = path;
        const std::string sent = RequestLate(cseq, method, dialog, lines, body);
        m_Path.clear();
        return sent;
    }

    int StatusOf(const std::string& request) { return Receive("SIP/2.0", request).StatusCode(); }

    int Notify(const SipMessage& subscribe, const std::string& state, const std::string& lines = "",
               const std::string& body = "") {
        const std::string event = TextBetween(subscribe.Text(), "\r\nEvent: ", "\r\n");
        return StatusOf(Request("NOTIFY", {subscribe.CallId(), subscribe.GetToUser(), subscribe.FromTag()},
                                "Event: " + event + "\r\nSubscription-State: " + state + "\r\n" + lines, body));
    }

    /// Once the stack has read all that we sent, lets `time` pass.
    void Pass(Clock::duration time) {
        StatusOf(Request("PUBLISH", {}));
        alice.Pass(time);
    }

    /// Takes the request that the stack sends after `delay`, and no sooner.
    SipMessage After(Clock::duration delay, std::string_view start) {
        if (delay > kSlack) {
            Pass(delay - kSlack);
            Pass(0s);
            EXPECT_FALSE(received.Has(start)) << "too early";
        }
        Pass(std::min<Clock::duration>(delay, kSlack));
        return Receive(start);
    }

    /// A call of ours to bob through the server, answered; returns its INVITE.
    SipMessage AnsweredCall(std::string id) {
        alice.stack.Invite(id, {.remoteParty = "bob", .media = {{.port = 4000}}});
        const SipMessage invite = Receive("INVITE");
        Answer(invite, 200, "Contact: <sip:bob@10.0.0.9>\r\n", kSdp);
        Receive("ACK sip:bob");
        alice.Take("call " + id + " Answered");
        return invite;
    }

    /// A call from bob through the server, answered, and then his offer of video, which waits for our answer; returns
    /// what tells the answers to that offer.
    std::string VideoOfferOfACall(
        const std::string& id, const std::function<void()>& beforeOffer = [] {}) {
        const std::string invite = Request("INVITE", {id}, "", kSdp);
        alice.Take("arrived " + id);
        alice.stack.Ok(id, {{.port = 4000}});
        const std::string localTag = Receive("SIP/2.0 200", invite).ToTag();

        const std::string video =
            kSdp + "m=video 6002 RTP/AVP 96\r\na=rtpmap:96 H263-1998/90000\r\na=fmtp:96 CIF=1\r\n";
        beforeOffer();
        const std::string reInvite = Request("INVITE", {.callId = id, .toTag = localTag}, "", video);
        Receive("SIP/2.0 100", reInvite);
        alice.Take("call " + id + " VideoOffered");
        return reInvite;
    }

    SipMessage SubscribeToBob() {
        alice.stack.Subscribe("bob", "presence");
        const SipMessage subscribe = Receive("SUBSCRIBE sip:bob");
        Answer(subscribe, 200, "Expires: 900\r\n");
        EXPECT_EQ(Notify(subscribe, "active;expires=600"), 200);
        return subscribe;
    }

    /// Sends `text` as it stands.
    void SendText(const std::string& text) { m_Socket.Send(text); }

    TextLog received;
    TextLog repeated;  ///< What came again, word for word.
    LoopbackClient alice;

private:
    static constexpr auto kSlack = 20s;

    void Send(const std::string& headers, const std::string& body) {
        m_Socket.Send(headers + FormatString("Content-Length: %d\r\n\r\n", body.size()) + body);
    }

    bool OnReceive(ByteView data, Endpoint) override {
        // Retransmissions are of no interest to most cases.
        (m_Seen.emplace(AsText(data)).second ? received : repeated).Add(std::string(AsText(data)));
        return true;
    }
    void OnTimer(int) override {}
    void OnSocketError(SocketErrorCode) override {}

    int m_CSeq = 0;
    std::string m_Path;  ///< Of the branch.
    std::set<std::string> m_Seen;
    UdpSockTimer m_Socket{this, UdpSocket::Bind(Endpoint::From("127.0.0.9", 0))};
};

TEST_F(ScriptedServer, SubscriptionIsRefreshedInItsDialogAndEnded) {
    Dialout(true);
    const SipMessage first = SubscribeToBob();
    const SipMessage refresh = After(540s, "SUBSCRIBE sip:bob");
    EXPECT_EQ(refresh.CallId(), first.CallId());
    EXPECT_EQ(refresh.ToTag(), "server");

    Answer(refresh, 407, "Proxy-Authenticate: Digest realm=\"r\", nonce=\"n\"\r\n");
    const SipMessage retry = Receive("SUBSCRIBE sip:bob", "Proxy-Authorization");
    EXPECT_EQ(retry.ToTag(), "server");
    Answer(retry, 200, "Expires: 900\r\n");
    EXPECT_EQ(StatusOf(Request("NOTIFY", {first.CallId(), "bob", "other"}, "Event: presence\r\n")), 481);

    alice.stack.UnsubscribePresence("bob");
    Receive("SUBSCRIBE sip:bob", "Expires: 0");
    EXPECT_EQ(Notify(first, "terminated"), 200);
    EXPECT_EQ(Notify(first, "active"), 481);
}

TEST_F(ScriptedServer, TerminatedSubscriptionIsRenewedAsItsReasonSays) {
    Dialout(true);
    const std::pair<std::string, Clock::duration> cases[] = {{"terminated;reason=deactivated", 1s},
                                                             {"terminated;reason=probation;retry-after=30", 30s},
                                                             {"terminated", 900s}};
    for (const auto& [state, delay] : cases) {
        SCOPED_TRACE(state);
        Notify(SubscribeToBob(), state);
        Answer(After(delay, "SUBSCRIBE sip:bob"), 481);
        const SipMessage fresh = After(2s, "SUBSCRIBE sip:bob");
        EXPECT_EQ(fresh.ToTag(), "");
        Answer(fresh, 403);
    }

    const SipMessage last = SubscribeToBob();
    Notify(last, "terminated;reason=rejected");
    EXPECT_EQ(Notify(last, "active"), 481);
}

TEST_F(ScriptedServer, PublicationRecoversFromRefusals) {
    Dialout(true);
    Answer(Receive("PUBLISH", "Expires: 600"), 423, "Min-Expires: 1800\r\n");
    const SipMessage longer = After(500ms, "PUBLISH");
    EXPECT_THAT(longer.Text(), HasSubstr("Expires: 1800"));
    EXPECT_FALSE(alice.stack.IsPublished());

    Answer(longer, 200, "Expires: 1800\r\nSIP-ETag: e1\r\n");
    const SipMessage refresh = After(1620s, "PUBLISH");
    EXPECT_TRUE(alice.stack.IsPublished());
    EXPECT_THAT(refresh.Text(), testing::AllOf(HasSubstr("SIP-If-Match: e1"), Not(HasSubstr("<presence"))));

    Answer(refresh, 412);
    EXPECT_THAT(After(1500ms, "PUBLISH").Text(),
                testing::AllOf(Not(HasSubstr("SIP-If-Match")), HasSubstr("<presence")));
}

TEST_F(ScriptedServer, APublicationThatIsAcceptedDuringTheSignOutIsWithdrawnAtOnce) {
    Dialout(true);
    // A watchers' subscription still to be answered would be waited for too.
    Answer(Receive("SUBSCRIBE sip:line1", "presence.winfo"), 403);
    const SipMessage publish = Receive("PUBLISH", "Expires: 600");
    alice.stack.StartLogout(DoneReason::SignedOut);
    Answer(Receive("REGISTER", "Expires: 0"), 200);
    Answer(publish, 200, "Expires: 600\r\nSIP-ETag: e1\r\n");
    const SipMessage withdrawal = Receive("PUBLISH", "Expires: 0");
    EXPECT_THAT(withdrawal.Text(), HasSubstr("SIP-If-Match: e1"));
    Answer(withdrawal, 200, "Expires: 0\r\n");
    // Once the server has answered all, and well before the longest wait.
    alice.Pass(1s);
    alice.Take("done 0");
}

// RFC 6665 4.1.2.3: our server's 200 opens the dialog of our watchers' subscription, and the sign-out ends it there,
// whether the 200 came before the sign-out but its NOTIFY did not, or the 200 comes only during the sign-out.
class SigningOutWhileSubscribing : public ScriptedServer, public testing::WithParamInterface<bool> {};

TEST_P(SigningOutWhileSubscribing, EndsOurWatchersSubscriptionInTheDialogOfItsAnswer) {
    const bool answeredFirst = GetParam();
    Dialout(true);
    Answer(Receive("PUBLISH", "Expires: 600"), 200, "Expires: 600\r\nSIP-ETag: e1\r\n");
    const SipMessage subscribe = Receive("SUBSCRIBE sip:line1", "presence.winfo");
    if (answeredFirst) {
        Answer(subscribe, 200, "Expires: 900\r\n");
        Pass(0s);
    }
    alice.stack.StartLogout(DoneReason::SignedOut);
    Answer(Receive("REGISTER", "Expires: 0"), 200);
    Answer(Receive("PUBLISH", "Expires: 0"), 200, "Expires: 0\r\n");
    if (!answeredFirst) Answer(subscribe, 200, "Expires: 900\r\n");

    const SipMessage ending = Receive("SUBSCRIBE sip:line1", "Expires: 0");
    EXPECT_EQ(ending.CallId(), subscribe.CallId());
    EXPECT_EQ(ending.ToTag(), "server");
    Answer(ending, 200, "Expires: 0\r\n");
    EXPECT_EQ(Notify(subscribe, "terminated;reason=timeout"), 200);
    // Once the server has answered all, and well before the longest wait.
    alice.Pass(1s);
    alice.Take("done 0");
}

INSTANTIATE_TEST_SUITE_P(AnsweredFirstOrDuringTheSignOut, SigningOutWhileSubscribing, testing::Bool());

TEST_F(ScriptedServer, VoicemailAndExtensionsAreReported) {
    Dialout(true);
    alice.stack.Subscribe("voicemail", "message-summary");
    Notify(Receive("SUBSCRIBE sip:voicemail"), "active", "Content-Type: application/simple-message-summary\r\n",
           "Voice-Message: 2/8\r\n");
    alice.Take("voicemail 2");

    alice.stack.SubscribeBuddyList({"", "201"});
    const SipMessage subscribe = Receive("SUBSCRIBE sip:201", "Event: dialog");
    Answer(subscribe, 200);
    const auto notify = [&](const std::string& extension, const std::string& state) {
        return Notify(subscribe, "active",
                      "Contact: <sip:" + extension + "@pbx>\r\nContent-Type: application/dialog-info+xml\r\n",
                      "<state>" + state + "</state>");
    };
    EXPECT_EQ(notify("202", "confirmed"), 481);
    notify("201", "confirmed");
    notify("201", "cancelled");
    EXPECT_EQ(alice.Take("extension"), "extension 201 busy");
    EXPECT_EQ(alice.Take("extension"), "extension 201 idle");
    After(59min, "SUBSCRIBE sip:201");
}

TEST_F(ScriptedServer, ImsRouteAndIdentityAreUsed) {
    Dialout(true, "IMS", "Service-Route: <sip:scscf;lr>\r\n");
    Receive("SUBSCRIBE sip:ims-line", "presence.winfo");
    std::string id;
    alice.stack.Invite(id, {.remoteParty = "bob", .media = {{.port = 4000}}});
    Receive("INVITE", "Route: <sip:scscf;lr>");
}

TEST_F(ScriptedServer, OcsRoamsContactsAndKeysItsCalls) {
    Dialout(true, "OCS",
            "Contact: <sip:x>;gruu=\"sip:line1;gruu\"\r\nAuthentication-Info: NTLM realm=\"R\", targetname=\"T\"\r\n");
    const std::string package = "vnd-microsoft-roaming-contacts";
    Answer(Receive("SUBSCRIBE", "Event: " + package), 200,
           "Event: " + package + "\r\nContent-Type: application/" + package + "+xml\r\n",
           R"(<contactList><group/><contact uri="bob@peers.test"/><contact uri="carol"/><contact/></contactList>)");
    alice.Take("contacts OCS bob,carol");
    for (const char* part : {"provisioning-v2", "roaming-self", "sip:carol"})
        Receive("SUBSCRIBE", part);
    EXPECT_FALSE(received.Has("PUBLISH"));

    Request("INVITE", {"c"}, "", kSdp);
    alice.Take("arrived c");
    alice.stack.Ok("c", {{.port = 4000}});
    const std::string key = TextAfter(alice.Take("keys c"), "keys c ");
    EXPECT_EQ(key.size(), 40);
    EXPECT_THAT(Receive("SIP/2.0 200", "inline:" + key).Text(), HasSubstr("Contact: <sip:line1;gruu>"));
}

TEST_F(ScriptedServer, OcsAuthenticatesWithNtlmAndSignsWhatFollows) {
    const std::string scheme = R"(NTLM realm="SIP Communications Service", targetname="ocs.test", version=3)";
    const auto authenticate = [&](const std::string& password) {
        SipStackConfig config = ServerAccount(false, "OCS");
        config.credentials.password = password;
        alice.stack.Dialout(config);
        Answer(Receive("REGISTER"), 401, "WWW-Authenticate: " + scheme + "\r\n");
        Answer(Receive("REGISTER", R"(gssapi-data="",)"), 401,
               "WWW-Authenticate: " + scheme + ", gssapi-data=\"" + ntlm::Challenge() + "\"\r\n");
        const SipMessage answer = Receive("REGISTER", R"(gssapi-data="TlRMTVNTUAAD)");
        const std::string line = TextBetween(answer.Text(), "\r\nAuthorization: ", "\r\n");
        return std::pair(answer, ntlm::Verify(ChallengeParameter(line, "gssapi-data"), "right"));
    };

    const auto [refused, none] = authenticate("wrong");
    EXPECT_FALSE(none);
    Answer(refused, 401, "WWW-Authenticate: " + scheme + "\r\n");
    alice.Take("registration 999");

    const auto [accepted, keys] = authenticate("right");
    ASSERT_TRUE(keys);
    Answer(
        accepted, 200,
        "Contact: <sip:x>;gruu=\"sip:line1;gruu\"\r\n"
        "Authentication-Info: NTLM realm=\"SIP Communications Service\", targetname=\"ocs.test\", opaque=\"5CF1\"\r\n");
    alice.Take("registration 200");

    const SipMessage subscribe = Receive("SUBSCRIBE", "Event: vnd-microsoft-roaming-contacts");
    const std::string line = TextBetween(subscribe.Text(), "\r\nAuthorization: ", "\r\n");
    EXPECT_EQ(ChallengeParameter(line, "opaque"), "5CF1");
    const std::string signedText = FormatString(
        "<NTLM><%s><%s><SIP Communications Service><ocs.test><%s><%d><SUBSCRIBE><sip:line1@peers.test><%s>"
        "<sip:line1@peers.test><><><><>",
        ChallengeParameter(line, "crand"), ChallengeParameter(line, "cnum"), subscribe.CallId(), subscribe.CSeq(),
        subscribe.FromTag());
    EXPECT_EQ(ChallengeParameter(line, "response"), NtlmSession::Sign(signedText, keys->signing, keys->sealing));
}

TEST_F(ScriptedServer, AnAnswerThatCrossesOurCancelIsHungUp) {
    Dialout(false);
    std::string id;
    alice.stack.Invite(id, {.remoteParty = "bob", .media = {{.port = 4000}}});
    const SipMessage invite = Receive("INVITE");
    Answer(invite, 100);
    alice.stack.EndCall(id);
    Receive("CANCEL");
    Answer(invite, 200, "Contact: <sip:bob@10.0.0.9>\r\nRecord-Route: <sip:proxy;lr>\r\n", kSdp);
    Receive("ACK sip:bob@10.0.0.9");
    EXPECT_EQ(Receive("BYE sip:bob@10.0.0.9", "Route: <sip:proxy;lr>").GetFromUser(), "line1");
    EXPECT_FALSE(alice.Has("call"));
}

TEST_F(ScriptedServer, ARepeatedAnswerIsAcknowledgedAndAChallengedHoldIsRepeated) {
    Dialout(false);
    std::string id = "c";
    alice.stack.Invite(id, {.remoteParty = "bob", .media = {{.port = 4000}}});
    const SipMessage invite = Receive("INVITE");
    for (const std::string contact : {"sip:first@10.0.0.9", "sip:again@10.0.0.9"}) {
        Answer(invite, 200, "Contact: <" + contact + ">\r\nRecord-Route: <sip:proxy;lr>\r\n", kSdp);
        Receive("ACK " + contact);
    }

    alice.stack.Hold(id);
    const SipMessage hold = Receive("INVITE sip:first");
    const Dialog dialog{id, "bob", invite.FromTag()};
    EXPECT_EQ(StatusOf(Request("INVITE", dialog, "", kSdp)), 491) << "both sides at once";
    Answer(hold, 407, "Proxy-Authenticate: Digest realm=\"r\", nonce=\"n\"\r\n");
    const SipMessage retry = Receive("INVITE sip:first", "Proxy-Authorization");
    for (const std::string line : {"o=- 0 1 IN IP4 127.0.0.2", "c=IN IP4 127.0.0.2", "a=sendonly"})
        EXPECT_THAT(hold.Body(), HasSubstr(line));
    EXPECT_EQ(retry.Body(), hold.Body()) << "the same offer again";
    for (const std::string contact : {"sip:held@10.0.0.9", "sip:held-again@10.0.0.9"}) {
        Answer(retry, 200, "Contact: <" + contact + ">\r\n");
        Receive("ACK " + contact, "Route: <sip:proxy;lr>");
    }
    alice.Take("call c HoldConfirmed");

    // Our change is over: a repeat of the crossing re-INVITE still gets its 491, and only the one sent anew after the
    // wait is taken.
    RequestAgain("INVITE", dialog, "", kSdp);
    RequestAgain("ACK", dialog);
    const std::string again = Request("INVITE", dialog, "", kSdp);
    EXPECT_EQ(StatusOf(again), 200);
    EXPECT_FALSE(received.Has("SIP/2.0 200")) << "the repeat was taken for a new change";
}

TEST_F(ScriptedServer, AHoldOrAResumeThatIsRefusedOrGivenUpIsReportedSo) {
    Dialout(false);
    std::string id = "c";
    AnsweredCall(id);

    const std::string challenge = "Proxy-Authenticate: Digest realm=\"r\", nonce=\"n\"\r\n";
    const struct {
        bool hold;
        std::vector<int> answers;
        std::string report;
    } cases[] = {{true, {491}, "HoldRefused"},
                 {false, {480}, "ResumeRefused"},
                 {true, {407, 407, 407}, "HoldRefused"},  // The third challenge is no longer answered.
                 {false, {407, 200}, "ResumeConfirmed"}};
    for (const auto& test : cases) {
        test.hold ? alice.stack.Hold(id) : alice.stack.Unhold(id);
        for (const int code : test.answers) {
            Answer(Receive("INVITE sip:bob"), code, code == 407 ? challenge : "");
            Receive("ACK sip:bob");
        }
        alice.Take("call c " + test.report);
        EXPECT_FALSE(alice.Has("call")) << test.report;
    }

    // A far end that no longer knows the call, or that answers nothing at all, has ended it; nor is the change taken
    // for done.
    for (const bool answered : {true, false}) {
        id = answered ? "gone" : "silent";
        AnsweredCall(id);
        alice.stack.Hold(id);
        const SipMessage hold = Receive("INVITE sip:bob");
        if (answered) {
            Answer(hold, 481);
            Receive("ACK sip:bob");
        } else {
            alice.Pass(std::chrono::seconds(64));
        }
        alice.Take("call " + id + " HoldRefused");
        alice.Take("call " + id + " Ended");
    }
    EXPECT_FALSE(received.Has("BYE")) << "a dialog that the far end has ended was hung up";
    EXPECT_EQ(alice.stack.OpenTransactions(), 0);
}

// A far end that takes our change with a provisional answer and then decides nothing is asked to drop it once an
// INVITE's time to be answered is over (RFC 3261 9.1). The change is refused, with its 487 or, without one, 64*T1 after
// the CANCEL, and the call goes on as it was (14.1). A change accepted as it is cancelled is done.
TEST_F(ScriptedServer, AChangeThatIsNeverDecidedIsCancelledAndRefused) {
    Dialout(false);
    std::string id = "c";
    AnsweredCall(id);

    const struct {
        bool hold;
        int provisional;
        int final;  ///< After the 200 to the CANCEL; 0 when the CANCEL is not answered either.
        std::string report;
    } cases[] = {{true, 100, 487, "HoldRefused"}, {false, 180, 0, "ResumeRefused"}, {true, 100, 200, "HoldConfirmed"}};
    for (const auto& test : cases) {
        test.hold ? alice.stack.Hold(id) : alice.stack.Unhold(id);
        const SipMessage change = Receive("INVITE sip:bob@10.0.0.9");
        Answer(change, test.provisional);
        const SipMessage cancel = After(36s, "CANCEL sip:bob@10.0.0.9 ");
        EXPECT_EQ(cancel.ToTag(), "server") << "not the CANCEL of the change's dialog";
        EXPECT_EQ(cancel.CSeq(), change.CSeq());
        EXPECT_EQ(cancel.ViaList(), change.ViaList());
        EXPECT_FALSE(alice.Has("call")) << "refused before the far end could answer the CANCEL";
        if (test.final != 0) {
            Answer(cancel, 200);
            Answer(change, test.final, "", test.final == 200 ? kSdp : "");
            Receive("ACK sip:bob");
        } else {
            Pass(36s);
        }
        alice.Take("call c " + test.report);
    }

    alice.stack.Hold(id);
    Answer(Receive("INVITE sip:bob", "a=sendonly"), 200, "", kSdp);
    Receive("ACK sip:bob");
    alice.Take("call c HoldConfirmed");
    EXPECT_FALSE(alice.Has("call c Ended") || received.Has("BYE")) << "the call did not go on";
}

// A change that waits for its answer when the call ends is neither cancelled into the ended dialog nor reported.
TEST_F(ScriptedServer, AChangeThatWaitsWhenTheCallEndsIsDropped) {
    Dialout(false);
    AnsweredCall("c");
    alice.stack.Hold("c");
    Answer(Receive("INVITE sip:bob@10.0.0.9"), 100);
    alice.stack.EndCall("c");
    Receive("BYE sip:bob");
    // Past the time that the change would have been cancelled in, and then given up in.
    for (int step = 0; step < 3; ++step)
        Pass(step < 2 ? 40s : 0s);
    EXPECT_FALSE(received.Has("CANCEL")) << "cancelled after the call had ended";
    EXPECT_FALSE(alice.Has("call c Hold")) << "reported after the call had ended";
    EXPECT_TRUE(Eventually([&] { return alice.stack.OpenTransactions() == 0; })) << "a transaction was left";
}

// No INVITE of ours may start while another is open (RFC 3261 14.1): a change of video during our hold is refused at
// once, and the video stays as it was.
TEST_F(ScriptedServer, NoVideoChangeStartsWhileOurHoldIsOpen) {
    Dialout(false);
    std::string id = "c";
    AnsweredCall(id);

    alice.stack.Hold(id);
    const SipMessage hold = Receive("INVITE sip:bob", "a=sendonly");
    EXPECT_FALSE(alice.stack.AddVideo(id, {.port = 4002}));
    alice.stack.RemoveVideo(id);
    Pass(0s);
    EXPECT_FALSE(received.Has("INVITE")) << "a second INVITE while the hold is open";
    EXPECT_FALSE(alice.Has("media-removed"));
    Answer(hold, 200, "", kSdp);
    Receive("ACK sip:bob");
    alice.Take("call c HoldConfirmed");
    EXPECT_TRUE(alice.stack.AddVideo(id, {.port = 4002})) << "the hold is over";
}

// Our 200 to the far end's change has lost its ACK when the far end answers our hold as one of a dialog it no longer
// has: nothing more goes into that dialog.
TEST_F(ScriptedServer, ADialogThatTheFarEndHasEndedStopsOurAnswers) {
    Dialout(false);
    const SipMessage invite = AnsweredCall("c");
    Receive("SIP/2.0 200", Request("INVITE", {"c", "bob", invite.FromTag()}, "", kSdp));

    alice.stack.Hold("c");
    Answer(Receive("INVITE sip:bob", "a=sendonly"), 481);
    Receive("ACK sip:bob");
    alice.Take("call c HoldRefused");
    alice.Take("call c Ended");
    // Our 200's transaction only absorbs copies of the far end's INVITE until it expires.
    Pass(std::chrono::seconds(40));
    EXPECT_FALSE(repeated.Has("SIP/2.0 200")) << "an answer was repeated into the ended dialog";
    EXPECT_TRUE(Eventually([&] { return alice.stack.OpenTransactions() == 0; })) << "it did not expire";
}

// A copy of the INVITE that began a short call may come late, during the call or once it is over, whether our 200
// was acknowledged or not: it is absorbed (RFC 6026 7.1), not taken for a new call.
TEST_F(ScriptedServer, ALateCopyOfTheFirstInviteDoesNotRingAgain) {
    Dialout(false);
    const std::string contact = "Contact: <sip:bob@10.0.0.9>\r\n";
    for (const bool acknowledged : {true, false}) {
        const Dialog call{acknowledged ? "acknowledged" : "unacknowledged"};
        const std::string invite = Request("INVITE", call, contact, kSdp);
        const int cseq = ToInt(TextAfter(invite, "CSeq: "));
        // The 100 may reach us after the call is reported: waited for, so that it is not taken for a later answer.
        Receive("SIP/2.0 100", invite);
        alice.Take("arrived " + call.callId);
        alice.stack.Ok(call.callId, {{.port = 4000}});
        const Dialog dialog{.callId = call.callId, .toTag = Receive("SIP/2.0 200", invite).ToTag()};
        // A copy that a fork brings by another path is refused as merged (RFC 3261 8.2.2.2), also once the INVITE's
        // transaction has gone.
        const auto merged = [&](const std::string& path) {
            return StatusOf(RequestLateByAnotherPath(cseq, path, "INVITE", call, contact, kSdp)) == 482;
        };
        if (acknowledged) {
            RequestAgain("ACK", dialog);
            RequestLate(cseq, "INVITE", call, contact, kSdp);
            EXPECT_TRUE(merged(".during")) << "during the call";
        }
        EXPECT_EQ(StatusOf(Request("BYE", dialog)), 200);
        alice.Take("call " + call.callId + " Ended");
        RequestLate(cseq, "INVITE", call, contact, kSdp);
        EXPECT_TRUE(merged(".after")) << "after the call";
        Pass(0s);
        EXPECT_FALSE(alice.Has("arrived")) << call.callId;
        EXPECT_FALSE(received.Has("SIP/2.0 1") || repeated.Has("SIP/2.0 1")) << "a copy was answered as new";
        Pass(40s);
        EXPECT_TRUE(Eventually([&] { return alice.stack.OpenTransactions() == 0; })) << "the absorbing did not end";
    }
}

// A forking proxy may bring one request by two paths (RFC 3261 8.2.2.2). Only the first copy is served, the other is
// refused as a loop until the first one's transaction is over, and the next request is served again.
TEST_F(ScriptedServer, ARequestThatComesAgainByAnotherPathIsRefusedAsALoop) {
    Dialout(false);
    const Dialog call{"merged"};
    const std::string invite = Request("INVITE", call, "", kSdp);
    Receive("SIP/2.0 100", invite);
    alice.Take("arrived merged");
    EXPECT_EQ(StatusOf(RequestByAnotherPath("INVITE", call, "", kSdp)), 482);
    RequestByAnotherPath("INVITE", call, "", kSdp);
    repeated.Take("SIP/2.0 482", invite);  // Kept until its ACK, as any final answer to an INVITE.
    RequestByAnotherPath("ACK", call);
    alice.stack.Ok("merged", {{.port = 4000}});
    Receive("SIP/2.0 200", invite);

    const Dialog chat{"chat"};
    const std::string type = "Content-Type: text/plain\r\n";
    EXPECT_EQ(StatusOf(Request("MESSAGE", chat, type, "hi")), 200);
    EXPECT_EQ(StatusOf(RequestByAnotherPath("MESSAGE", chat, type, "hi")), 482);
    EXPECT_EQ(StatusOf(Request("MESSAGE", chat, type, "again")), 200);
    alice.Take("message bob text/plain hi");
    alice.Take("message bob text/plain again");
    EXPECT_FALSE(alice.Has("arrived") || alice.Has("message")) << "a copy was taken for a request of its own";
}

TEST_F(ScriptedServer, EveryAnswerGoesBackToTheServer) {
    Dialout(false);
    const struct {
        std::string method, toTag, body;
        int status;
    } cases[] = {{"MESSAGE", "", "hi", 200}, {"OPTIONS", "", "", 200},  {"REFER", "", "", 400},
                 {"UPDATE", "", kSdp, 404},  {"BYE", "t", "", 481},     {"CANCEL", "", "", 481},
                 {"INVITE", "", "", 415},    {"INVITE", "t", kSdp, 481}};
    for (const auto& test : cases)
        EXPECT_EQ(StatusOf(Request(test.method, {.toTag = test.toTag}, "", test.body)), test.status) << test.method;

    Receive("SIP/2.0 488", Request("INVITE", {"no-codec"}, "", "c=IN IP4 10.0.0.9\r\nm=audio 6000 RTP/AVP 18\r\n"));
    const std::string invite = Request("INVITE", {"c"}, "", kSdp);
    EXPECT_EQ(alice.Take("arrived"), "arrived c bob audio=10.0.0.9:6000 server");
    alice.stack.Redirect("c", "carol");
    Receive("SIP/2.0 302", invite);
    EXPECT_FALSE(received.Has("SIP/2.0 180")) << "plain audio rings only when the account asks for it";

    Request("OPTIONS", {}, "Content-Type: logout\r\n");
    alice.Take("logged-out");
}

TEST_F(ScriptedServer, RefusesWhatItCannotServeAndDropsAnAnswerWithoutVia) {
    Dialout(false);
    const auto request = [](std::string_view method, std::string_view callId, std::string_view lines,
                            std::string_view body = "") {
        return FormatString(
            "%s sip:line1@peers.test SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.9;branch=z9hG4bK%s;rport\r\n"
            "Via: SIP/2.0/UDP 10.0.0.9 ; received=192.0.2.9\r\nFrom: <sip:bob@peers.test>;tag=server\r\n"
            "To: <sip:line1@peers.test>\r\nCall-ID: %s\r\n%s\r\n%s",
            method, callId, callId, lines, body);
    };
    const struct {
        std::string text;
        int status;
        std::string lines;
    } cases[] = {
        {request("OPTIONS", "no-cseq", "Content-Length: 0\r\n"), 400, ""},
        {request("OPTIONS", "two-cseq", "CSeq: 1 OPTIONS\r\nCSeq: 2 OPTIONS\r\n"), 400, ""},
        {request("MESSAGE", "short", "CSeq: 1 MESSAGE\r\nContent-Length: 9\r\n", "hi"), 400, ""},
        {request("MESSAGE", "negative", "CSeq: 1 MESSAGE\r\nContent-Length: -2\r\n", "hi"), 400, ""},
        {request("FROB", "method", "CSeq: 1 FROB\r\n"), 501, ""},
        {request("OPTIONS", "extension", "CSeq: 1 OPTIONS\r\nRequire: 100rel, timer\r\nRequire: foo\r\n"), 420,
         "Unsupported: 100rel, timer, foo\r\n"},
        {request("INVITE", "type", "CSeq: 1 INVITE\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n", "v=0\n"), 415,
         "Accept: application/sdp\r\n"},
        {request("INVITE", "accept", "CSeq: 1 INVITE\r\nAccept: text/html\r\nc: application/sdp\r\nl: 58\r\n",
                 kSdp + kSdp),
         406, "Accept: application/sdp\r\n"},
    };
    for (const auto& test : cases) {
        SendText(test.text);
        const SipMessage answer =
            Receive(FormatString("SIP/2.0 %d", test.status), "Call-ID: " + TextBetween(test.text, "Call-ID: ", "\r\n"));
        EXPECT_THAT(answer.Text(), HasSubstr(test.lines));
        EXPECT_THAT(answer.Text(), HasSubstr("Via: SIP/2.0/UDP 10.0.0.9 ; received=192.0.2.9\r\n"));
        EXPECT_FALSE(answer.ToTag().empty());
    }
    // As long as one datagram can be.
    const std::string longest(60'000, 'x');
    SendText(
        request("MESSAGE", "long", FormatString("CSeq: 1 MESSAGE\r\nContent-Length: %d\r\n", longest.size()), longest));
    Receive("SIP/2.0 200", "Call-ID: long");

    std::string version = request("OPTIONS", "version", "CSeq: 1 OPTIONS\r\n");
    ReplaceFirst(version, "SIP/2.0\r\n", "SIP/3.0\r\n");
    SendText(version);
    Receive("SIP/2.0 505", "Call-ID: version");

    // Neither a bad ACK nor a late 487 without Via is answered; the same 487 with its Via gets its ACK.
    SendText(request("ACK", "ack", "CSeq: 2 INVITE\r\n"));
    const std::string late =
        "SIP/2.0 487 Request Terminated\r\nFrom: <sip:line1@peers.test>;tag=ours\r\n"
        "To: <sip:bob@peers.test>;tag=his\r\nCall-ID: late\r\nCSeq: 5 INVITE\r\n"
        "Content-Length: 0\r\n\r\n";
    SendText(late);
    Pass(0s);
    EXPECT_FALSE(received.Has("ACK"));
    SendText(FormatString("SIP/2.0 487 Request Terminated\r\nVia: SIP/2.0/UDP 127.0.0.2:%d;branch=z9hG4bK9\r\n%s",
                          alice.socket.LocalPort(), late.substr(late.find("\r\n") + 2)));
    Receive("ACK", "CSeq: 5 ACK");
}

TEST_F(ScriptedServer, AnswersTheTortureMessagesOfTheDialoutServerAsTheRfcSays) {
    Dialout(false);
    const std::pair<const char*, int> answers[] = {
        {"badinv01", 400},   {"clerr", 400},      {"ncl", 400},        {"scalar02", 400}, {"quotbal", 400},
        {"ltgtruri", 400},   {"lwsruri", 400},    {"lwsstart", 400},   {"trws", 400},     {"escruri", 400},
        {"badvers", 505},    {"mismatch01", 400}, {"mismatch02", 501}, {"intmeth", 501},  {"esc02", 501},
        {"insuf", 400},      {"unkscm", 416},     {"novelsc", 416},    {"bext01", 420},   {"invut", 415},
        {"multi01", 400},    {"mcl01", 400},      {"sdp01", 406},      {"lwsdisp", 200},  {"semiuri", 200},
        {"transports", 200}, {"badbranch", 200},  {"badaspec", 200},   {"baddn", 200},    {"zeromf", 200},
        {"mpart01", 200},
    };
    // The samples' top Vias name no port or another one, where their answers would go (RFC 3261 18.2.2): they are
    // given this server's own.
    const std::regex sentBy(R"((\n(?:Via|v)[ \t]*:\s*SIP\s*/\s*\d+\.\d+\s*/\s*[A-Za-z]+\s+)([^;:\s,]+)(:\d+)?)",
                            std::regex::icase);
    const std::string atOurPort = "$1$2:" + std::to_string(ServerAccount(false, "").proxyPort);
    for (const auto& [name, status] : answers) {
        SCOPED_TRACE(name);
        const std::string text = std::regex_replace(sample::Rfc4475Message(name), sentBy, atOurPort,
                                                    std::regex_constants::format_first_only);
        SendText(text);
        // What tells the answer from the others: insuf has no Call-ID, and multi01 two.
        const std::string via = TextBetween(text, "\r\nVia: ", "\r\n");
        const SipMessage answer = Receive("SIP/2.0", via);
        EXPECT_EQ(answer.StatusCode(), status);
    }
    for (const char* name : {"scalarlg", "bigcode", "bcast"})
        SendText(sample::Rfc4475Message(name));
    Pass(0s);
    EXPECT_FALSE(received.Has("ACK"));
}

TEST_F(ScriptedServer, APeersRequestsAreAnsweredToThePeer) {
    Dialout(false);
    LoopbackClient bob("bob", 3);
    Befriend(alice, bob);
    std::string first = "first";
    alice.stack.Invite(first, {.remoteParty = "bob", .media = {{.port = 4000}}});
    bob.Take("arrived first");
    bob.stack.Ok("first", {{.port = 5000}});
    alice.Take("call first Answered");

    // Bob is sent back to Alice, so that his notice of the transfer's progress comes to her.
    EXPECT_TRUE(alice.stack.Refer("first", "alice"));
    bob.Take("transfer first alice");
    std::string second = "second";
    bob.stack.Invite(second, {.remoteParty = "alice", .media = {{.port = 5002}}});
    bob.stack.SetReferringCall("second", "first");
    alice.Take("arrived second bob");
    alice.stack.Ok("second", {{.port = 4002}});
    alice.Take("transferred first");
    bob.Take("call first Ended");

    Flush(alice, bob);
    Pass(0s);
    EXPECT_FALSE(received.Has("SIP/2.0")) << "an answer to the peer went to the server";
}

TEST_F(ScriptedServer, APendingVideoOfferIsAnsweredToTheServer) {
    Dialout(false);
    const std::string reInvite = VideoOfferOfACall("c");
    alice.stack.AcceptPendingInvite("c", {.port = 4002});
    EXPECT_THAT(Receive("SIP/2.0 200", reInvite).Body(), HasSubstr("m=video 4002"));
}

// While the far end's offer of video waits for our answer, no change of video of ours starts (RFC 3261 14.1), and the
// far end's is still answered as the engine decides. So too while the engine is being asked whether it may take the
// offer, before it has heard of it: its own request may come just then.
TEST_F(ScriptedServer, NoVideoOfOursStartsWhileTheFarEndsOfferWaits) {
    std::atomic<bool> changeWhileAsked = false;
    std::atomic<bool> addedWhileAsked = false;
    alice.reports.whileAsked = [&] {
        if (!changeWhileAsked.exchange(false)) return;
        addedWhileAsked = alice.stack.AddVideo("c2", {.port = 4006});
        alice.stack.RemoveVideo("c2");
    };
    Dialout(false);

    for (const bool reported : {true, false}) {
        const std::string id = reported ? "c" : "c2";
        const std::string reInvite = VideoOfferOfACall(id, [&] { changeWhileAsked = !reported; });
        const size_t open = alice.stack.OpenTransactions();
        if (reported) {
            EXPECT_FALSE(alice.stack.AddVideo(id, {.port = 4004}));
            alice.stack.RemoveVideo(id);
        }
        EXPECT_FALSE(addedWhileAsked) << id;
        // A change of video goes between peers, not to this server: it would be seen as a transaction of its own.
        EXPECT_EQ(alice.stack.OpenTransactions(), open) << "a second INVITE while the far end's was open, " << id;
        EXPECT_FALSE(alice.Has("media-removed")) << id;
        alice.stack.AcceptPendingInvite(id, {.port = 4002});
        EXPECT_THAT(Receive("SIP/2.0 200", reInvite).Body(), HasSubstr("m=video 4002")) << id;
    }
}

// A new offer while the peer's last one waits for our answer is refused with a time to try again; one that crosses our
// own change, of either medium, is refused as pending. Neither refusal gives back the peer's Contact or offer. While
// the peer waits, no change of ours begins.
TEST_F(ScriptedServer, AnOfferThatOverlapsOrCrossesAnotherIsRefused) {
    Dialout(false);
    const std::string invite = Request("INVITE", {"c"}, "", kSdp);
    alice.Take("arrived c");
    alice.stack.Ok("c", {{.port = 4000}});
    const Dialog dialog{.callId = "c", .toTag = Receive("SIP/2.0 200", invite).ToTag()};
    const std::string contact = "Contact: <sip:bob@10.0.0.9>\r\n";
    const auto expectBare = [](const SipMessage& refusal) {
        EXPECT_THAT(refusal.Text(), Not(HasSubstr("sip:bob@10.0.0.9")));
        EXPECT_EQ(refusal.Body(), "");
    };

    const std::string video = kSdp + "m=video 6002 RTP/AVP 96\r\na=rtpmap:96 H263-1998/90000\r\na=fmtp:96 CIF=1\r\n";
    const std::string offer = Request("INVITE", dialog, contact, video);
    Receive("SIP/2.0 100", offer);
    alice.Take("call c VideoOffered");
    alice.reports.agrees = false;  // Were it asked again, the engine would now refuse.
    repeated.Take("SIP/2.0 100", RequestAgain("INVITE", dialog, contact, video));
    alice.stack.Hold("c");
    alice.Take("call c HoldRefused");
    for (const std::string& change : {kSdp, video}) {
        const SipMessage overlap = Receive("SIP/2.0 500", Request("INVITE", dialog, contact, change));
        EXPECT_THAT(ToInt(TextBetween(overlap.Text(), "\r\nRetry-After: ", "\r\n")),
                    testing::AllOf(testing::Ge(0), testing::Le(10)));
        expectBare(overlap);
        RequestAgain("ACK", dialog);
    }
    EXPECT_FALSE(received.Has("SIP/2.0 500") || received.Has("SIP/2.0 480")) << "the repeat was taken for a new offer";
    EXPECT_FALSE(received.Has("INVITE")) << "a hold was sent while the offer waited";
    EXPECT_FALSE(alice.Has("call")) << "the repeat and the overlaps were reported";
    alice.stack.RejectPendingInvite("c");
    Receive("SIP/2.0 480", offer);
    alice.Pass(std::chrono::seconds(1));
    repeated.Take("SIP/2.0 480", offer);  // Until its ACK, as from any server transaction.

    alice.stack.Hold("c");
    const SipMessage hold = Receive("INVITE", "a=sendonly");
    const std::string crossing = Request("INVITE", dialog, contact, video);
    expectBare(Receive("SIP/2.0 491", crossing));
    RequestAgain("ACK", dialog);
    Answer(hold, 200, "", kSdp);
    Receive("ACK");
    alice.Take("call c HoldConfirmed");
    EXPECT_FALSE(alice.Has("call"));
}

// As a standard peer holds a call and resumes it (RFC 3264 8.4): the direction of our answer mirrors the offer's, the
// engine hears when the far end stops or starts taking our media, and each changed answer has a version of its own.
TEST_F(ScriptedServer, AFarEndsHoldAndResumeAreAnsweredAsItAsks) {
    Dialout(false);
    const std::string invite = Request("INVITE", {"c"}, "", kSdp);
    alice.Take("arrived c");
    alice.stack.Ok("c", {{.port = 4000}});
    const SipMessage ok = Receive("SIP/2.0 200", invite);
    EXPECT_THAT(ok.Body(), HasSubstr("o=- 0 0 "));

    const struct {
        std::string offer, answer, report;
        int version;
    } cases[] = {{kSdp + "a=sendonly\r\n", "a=recvonly", "PeerHeld", 1},
                 {kSdp + "a=sendonly\r\n", "a=recvonly", "", 1},
                 {kSdp + "a=inactive\r\n", "a=inactive", "", 2},
                 {kSdp, "a=sendrecv", "PeerResumed", 3},
                 {kSdp + "a=recvonly\r\n", "a=sendonly", "", 4},
                 {"v=0\r\nc=IN IP4 0.0.0.0\r\nm=audio 6000 RTP/AVP 0\r\n", "a=recvonly", "PeerHeld", 5}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.offer);
        const std::string reInvite = Request("INVITE", {.callId = "c", .toTag = ok.ToTag()}, "", test.offer);
        const std::string answer = Receive("SIP/2.0 200", reInvite).Body();
        EXPECT_THAT(answer, HasSubstr(test.answer));
        EXPECT_THAT(answer, HasSubstr(FormatString("o=- 0 %d IN IP4 ", test.version)));
        if (!test.report.empty()) alice.Take("call c " + test.report);
        Pass(0s);
        EXPECT_FALSE(alice.Has("call"));
    }
}

// A far end may call on hold (RFC 3264 6.1): it is answered in the direction it asks, and sent nothing until it
// resumes.
TEST_F(ScriptedServer, ACallThatBeginsOnHoldIsAnsweredAsItAsks) {
    Dialout(false);
    const std::string invite = Request("INVITE", {"c"}, "", kSdp + "a=sendonly\r\n");
    alice.Take("arrived c");
    alice.stack.Ok("c", {{.port = 4000}});
    const SipMessage ok = Receive("SIP/2.0 200", invite);
    EXPECT_THAT(ok.Body(), HasSubstr("a=recvonly"));
    alice.Take("call c PeerHeld");

    const std::string resume = Request("INVITE", {.callId = "c", .toTag = ok.ToTag()}, "", kSdp);
    EXPECT_THAT(Receive("SIP/2.0 200", resume).Body(), HasSubstr("a=sendrecv"));
    alice.Take("call c PeerResumed");
}

// A second INVITE without a To tag for a Call-ID that rings already, in a transaction of its own (a copy that took
// another way, or a caller that reuses its Call-ID): it is no second call, and the first still waits its own time.
TEST_F(ScriptedServer, AnInviteForACallIdInUseStartsNoCall) {
    Dialout(false);
    const std::string invite = Request("INVITE", {"c"}, "", kSdp);
    alice.Take("arrived c");
    Pass(20s);
    Request("INVITE", {"c"}, "", kSdp);
    Pass(11s);
    alice.Take("call c NoAnswer");
    Receive("SIP/2.0 480", invite);
    EXPECT_FALSE(alice.Has("arrived"));
}

TEST_F(ScriptedServer, OnlyTheCallsOwnDialogChangesIt) {
    Dialout(false);
    const std::string invite = Request("INVITE", {"c"}, "", kSdp);
    alice.Take("arrived c");
    alice.stack.Ok("c", {{.port = 4000}});
    const std::string localTag = Receive("SIP/2.0 200", invite).ToTag();

    const std::string referTo = "Refer-To: <sip:carol@peers.test>\r\n";
    const std::string progress = "Event: refer\r\nContent-Type: message/sipfrag\r\n";
    const struct {
        std::string method, lines, body;
        int status;
    } cases[] = {{"INVITE", "", kSdp, 200},
                 {"UPDATE", "", kSdp, 200},
                 {"REFER", referTo, "", 202},
                 {"NOTIFY", progress, "SIP/2.0 200 OK\r\n", 200},
                 {"BYE", "", "", 200}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.method);
        EXPECT_EQ(StatusOf(Request(test.method, {.callId = "c", .toTag = "forged"}, test.lines, test.body)),
                  test.method == "REFER" ? 400 : 481);
        EXPECT_EQ(StatusOf(Request(test.method, {.callId = "c", .toTag = localTag}, test.lines, test.body)),
                  test.status);
    }
    EXPECT_EQ(alice.Take("transfer"), "transfer c carol");
    alice.Take("transferred c");
    alice.Take("call c Ended");
    Pass(0s);
    EXPECT_FALSE(alice.Has("transfer") || alice.Has("call"));
}

TEST_F(ScriptedServer, AddPartyWaitsTenSecondsForTheEngine) {
    Dialout(false);
    const std::string accepted = Request("INFO", {}, "P-P2P: action=AddParty\r\n");
    alice.stack.AnswerPendingRequest(TextAfter(alice.Take("pending bob "), "bob "), true);
    Receive("SIP/2.0 200", accepted);

    const std::string ignored = Request("INFO", {}, "P-P2P: action=AddParty\r\n");
    Pass(10s);
    Receive("SIP/2.0 480", ignored);
    alice.Take("pending  ");
}

TEST_F(ScriptedServer, LogoutRefusesNewWorkAndEndsWithoutTheServer) {
    Dialout(true);
    SubscribeToBob();
    alice.stack.StartLogout();
    Receive("SUBSCRIBE sip:bob", "Expires: 0");
    Receive("REGISTER", "Expires: 0");
    EXPECT_EQ(StatusOf(Request("INVITE", {}, "", kSdp)), 480);
    EXPECT_EQ(StatusOf(Request("MESSAGE", {}, "", "hi")), 200);
    Pass(20s);
    alice.Take("done 1");
    EXPECT_FALSE(alice.Has("message") || alice.Has("arrived"));
}

// RFC 3261 10.2: refreshes and answers to challenges keep the Call-ID and From tag, and count up the CSeq.
TEST_F(ScriptedServer, RegistrationKeepsOneCallIdAndRefreshesAsOurOwnBindingIsGranted) {
    alice.stack.Dialout(ServerAccount(false, ""));
    const SipMessage first = Receive("REGISTER");
    Answer(first, 401, "WWW-Authenticate: Digest realm=\"peers.test\", nonce=\"n1\", qop=\"auth\"\r\n");
    const SipMessage second = Receive("REGISTER", "Authorization:");
    const std::string requestUri = TextBetween(second.Text(), "REGISTER ", " SIP/2.0");
    EXPECT_EQ(ChallengeParameter(TextBetween(second.Text(), "Authorization: ", "\r\n"), "uri"), requestUri);

    // Another device of the account is listed first, and for longer.
    const std::string ours = "<" + AddressOf(second.GetDialogInfo().contact) + ">";
    Answer(second, 200, "Contact: <sip:line1@192.0.2.7:5070>;expires=3600, " + ours + ";expires=60\r\n");
    alice.Take("registration 200");
    const SipMessage refresh = After(53'100ms, "REGISTER");

    for (const SipMessage* later : {&second, &refresh}) {
        EXPECT_EQ(std::tuple(later->CallId(), later->FromTag()), std::tuple(first.CallId(), first.FromTag()));
        EXPECT_GT(later->CSeq(), first.CSeq());
    }
    EXPECT_GT(refresh.CSeq(), second.CSeq());
}

// RFC 5626 4.5: after each failure in a row it waits twice as long, a random half of it less.
TEST_F(ScriptedServer, ARefusedOrUnansweredRegistrationIsTriedAgainLaterAndLater) {
    alice.stack.Dialout(ServerAccount(false, ""));
    const SipMessage first = Receive("REGISTER");
    Answer(first, 503);
    alice.Take("registration 503");
    Pass(14s);
    EXPECT_FALSE(received.Has("REGISTER"));
    Pass(16s);
    const SipMessage unanswered = Receive("REGISTER");
    Pass(36s);
    alice.Take("registration 408");

    Pass(29s);
    EXPECT_FALSE(received.Has("REGISTER"));
    Pass(31s);
    const SipMessage last = Receive("REGISTER");
    Answer(last, 200, "Expires: 60\r\n");
    alice.Take("registration 200");
    EXPECT_EQ(std::set({first.CallId(), unanswered.CallId(), last.CallId()}).size(), 1U);
}

// A refresh that fails for a moment, while the binding holds, is tried again in half the time that the binding has
// left (59 s less the 53.1 s of the refresh, so 2.95 s), never sooner than the server asks; any other failure, and one
// that asks for longer than the binding has, waits 15 to 30 s (RFC 5626 4.5), or longer when the server asks so.
struct RefreshFailure {
    const char* name;
    int code;  ///< 999: the answer to a challenge is challenged again.
    std::string lines;
    Clock::duration earliest, latest;  ///< Of the next REGISTER, after the failure.
};

class FailedRefresh : public ScriptedServer, public testing::WithParamInterface<RefreshFailure> {
protected:
    /// Binds for 60 s and takes the refresh, due 53.1 s after the 200.
    SipMessage Refresh() {
        alice.stack.Dialout(ServerAccount(false, ""));
        const SipMessage first = Receive("REGISTER");
        m_Due = Clock::now() + 53'100ms;
        Answer(first, 200, "Expires: 60\r\n");
        alice.Take("registration 200");
        Pass(53'100ms);
        return Receive("REGISTER");
    }

    /// Takes the REGISTER that follows a failure the stack has told of. The clock also runs on its own, and a busy
    /// machine sends each REGISTER late, so `earliest` counts from when the last was due: no sooner can this one be.
    /// `latest` counts from now, when the stack has timed its try; after it the REGISTER is waited for only briefly,
    /// less than any wrong time would be later.
    SipMessage RegisterBetween(Clock::duration earliest, Clock::duration latest) {
        const Clock::time_point timed = Clock::now();
        const Clock::time_point tooEarly = (m_Due += earliest) - 250ms;
        Pass(0s);
        if (Clock::now() < tooEarly) {
            alice.Pass(tooEarly - Clock::now());
            Pass(0s);
            EXPECT_FALSE(received.Has("REGISTER")) << "too early";
        }
        Pass(std::max<Clock::duration>(timed + latest + 200ms - Clock::now(), 0s));
        SipMessage request(received.Take("REGISTER", {}, 2s));
        request.Parse();
        return request;
    }

private:
    Clock::time_point m_Due;  ///< When the last REGISTER was due, or a little before.
};

TEST_P(FailedRefresh, IsTriedAgainAsTheBindingAndTheAnswerAllow) {
    const RefreshFailure& failure = GetParam();
    const std::string challenge = "WWW-Authenticate: Digest realm=\"peers.test\", nonce=\"n1\", qop=\"auth\"\r\n";
    const SipMessage refresh = Refresh();
    if (failure.code == 999) {
        Answer(refresh, 401, challenge);
        Answer(Receive("REGISTER", "Authorization:"), 401, challenge);
    } else {
        Answer(refresh, failure.code, failure.lines);
    }
    alice.Take(FormatString("registration %d", failure.code));

    const SipMessage again = RegisterBetween(failure.earliest, failure.latest);
    EXPECT_EQ(again.CallId(), refresh.CallId());
    Answer(again, 200, "Expires: 60\r\n");
    alice.Take("registration 200");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FailedRefresh,
    testing::Values(RefreshFailure{"ServerError", 500, "", 2'950ms, 2'950ms},
                    RefreshFailure{"TimedOutFurtherOn", 408, "", 2'950ms, 2'950ms},
                    RefreshFailure{"Unavailable", 503, "", 2'950ms, 2'950ms},
                    RefreshFailure{"UnavailableForAWhile", 503, "Retry-After: 4 (busy)\r\n", 4s, 4s},
                    RefreshFailure{"UnavailableLongerThanTheBinding", 503, "Retry-After: 10\r\n", 15s, 30s},
                    RefreshFailure{"ChallengedAgain", 999, "", 2'950ms, 2'950ms},
                    RefreshFailure{"Forbidden", 403, "", 15s, 30s}, RefreshFailure{"NotImplemented", 501, "", 15s, 30s},
                    RefreshFailure{"AwayForLong", 480, "Retry-After: 45;duration=60\r\n", 45s, 45s}),
    [](const testing::TestParamInfo<RefreshFailure>& info) { return info.param.name; });

// A server that keeps failing hears from us a few times while the binding holds, no closer together than 2 s, then
// later and later.
TEST_F(FailedRefresh, AServerThatKeepsFailingIsTriedAFewTimesThenLaterAndLater) {
    Answer(Refresh(), 503);
    alice.Take("registration 503");
    Answer(RegisterBetween(2'950ms, 2'950ms), 503);
    alice.Take("registration 503");
    Answer(RegisterBetween(2s, 2s), 503);  // Half of what is left would be sooner.
    alice.Take("registration 503");
    // The binding ends before the soonest try could land.
    Answer(RegisterBetween(15s, 30s), 200, "Expires: 60\r\n");
    alice.Take("registration 200");
}

/// The account "line1" at a server that `server` stands for, over TCP.
SipStackConfig StreamAccount(const TcpServer& server) {
    SipStackConfig config = Account("line1", "127.0.0.2");
    config.proxyAddress = "127.0.0.1";
    config.proxyPort = server.Port();
    config.transport = SipTransportKind::Tcp;
    return config;
}

TEST(DialoutStream, AloneCarriesTheServersMessages) {
    LoopbackClient alice("alice", 2);
    LoopbackClient bob("bob", 3);
    Befriend(alice, bob);
    TcpServer server;
    alice.stack.Dialout(StreamAccount(server));
    const TcpPeer stream = server.Accept();

    const auto message = [](const std::string& body) {
        return FormatString(
            "MESSAGE sip:line1@peers.test SIP/2.0\r\nVia: SIP/2.0/TCP 127.0.0.1;branch=z9hG4bK%s\r\n"
            "From: <sip:server@peers.test>;tag=s\r\nTo: <sip:line1@peers.test>\r\nCall-ID: %s\r\nCSeq: 1 MESSAGE\r\n"
            "Content-Type: text/plain\r\nContent-Length: %d\r\n\r\n%s",
            body, body, body.size(), body);
    };
    // A datagram from the server's address, which would end up in the stream, between two of its messages or inside
    // one.
    UdpPeer({kLoopbackAddress, 0}).Send(message("by-datagram"), {0x7F000002, alice.socket.LocalPort()});
    Flush(bob, alice);
    stream.Send(message("by-stream"));
    EXPECT_EQ(alice.Take("message server"), "message server text/plain by-stream");
}

/// One request from a stream, which carries no body.
SipMessage ReadRequest(const TcpPeer& stream) {
    std::string text;
    while (!text.ends_with("\r\n\r\n")) {
        const std::string next = stream.Read(1);
        if (next.empty()) break;
        text += next;
    }
    SipMessage message(text);
    message.Parse();
    return message;
}

std::string OkTo(const SipMessage& request) {
    const DialogInfo parties = request.GetDialogInfo();
    return FormatString(
        "SIP/2.0 200 OK\r\nVia: %s\r\nFrom: %s;tag=%s\r\nTo: %s;tag=s\r\nCall-ID: %s\r\nCSeq: %d REGISTER\r\n"
        "Expires: 600\r\nContent-Length: 0\r\n\r\n",
        request.ViaList(), parties.from, request.FromTag(), parties.to, request.CallId(), request.CSeq());
}

TEST(DialoutStream, ALostStreamIsReportedAndConnectedAgain) {
    LoopbackClient alice("alice", 2);
    TcpServer server;
    alice.stack.Dialout(StreamAccount(server));

    TcpPeer stream = server.Accept();
    const SipMessage first = ReadRequest(stream);
    ASSERT_EQ(first.Method(), SipMethod::Register);
    stream.Send(OkTo(first));
    alice.Take("registration 200");

    stream.Close();
    alice.Take("registration 1111");
    alice.Pass(30s);
    const TcpPeer again = server.Accept();
    const SipMessage second = ReadRequest(again);
    EXPECT_EQ(std::tuple(second.CallId(), second.FromTag()), std::tuple(first.CallId(), first.FromTag()));
    again.Send(OkTo(second));
    alice.Take("registration 200");
}

struct ScriptedServerWithoutPeers : ScriptedServer {
    ScriptedServerWithoutPeers() : ScriptedServer(false) {}
};

TEST_F(ScriptedServerWithoutPeers, InfoCarriesDtmf) {
    Dialout(false);
    EXPECT_EQ(StatusOf(Request("INFO", {}, "Content-Type: application/dtmf-relay\r\n", "Signal=#\r\nDuration=160\r\n")),
              200);
    alice.Take("dtmf # 160");
}

}  // namespace
}  // namespace ilumerio::test
