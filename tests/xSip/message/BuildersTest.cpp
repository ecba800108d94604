/*
 * Builds SIP requests and answers from sample accounts, calls and dialogs and compares their
 * header text with what is expected, in content, spelling and order. Most tests give a lambda to
 * ExpectShape, which makes a message from an account's settings, lets the lambda fill it, and has
 * Shape turn it into one line with names for the parts that vary. Where bodies, tags or branches
 * matter, tests look into the text itself or send it through the parser again. The last two tests
 * start from a parsed request, because an answer repeats much of what it received.
 */
#include <gmock/gmock.h>

#include <regex>

#include "tests/xSip/message/Samples.h"
#include "xSip/message/SharedLines.h"
#include "xUtil/text/FormatString.h"

namespace ilumerio {
namespace {

using namespace sample;
using testing::HasSubstr;
using testing::Not;

/// The text with names in place of what is random or long. It also checks Content-Length.
std::string Shape(const SipMessage& message) {
    std::string text = message.Text();
    // The four characters added are the end of the last header and the blank line. In
    // "A\r\n\r\nhi" the mark is found at 1, so headerSize is 5, and the remaining 7 - 5 = 2
    // characters are what Content-Length must say.
    const size_t headerSize = text.find("\r\n\r\n") + 4;
    EXPECT_EQ(ToInt(TextAfter(text, "Content-Length:")), text.size() - headerSize);
    // Drops the body and the blank line but keeps the last header's CR LF, so that a shape ends
    // with a single "|". What a body holds is not part of a shape.
    text.resize(headerSize - 2);

    // Only the first exact match of each is replaced. A Via without this address and branch prefix
    // stays spelled out, as in the CANCEL of an OCS account, and so does an Allow line that
    // differs from kAllowLine. CSeq becomes a name only if the text has the number that CSeq()
    // returns.
    for (const auto& [from, to] : std::initializer_list<std::pair<std::string, const char*>>{
             {std::string(kAllowLine), "ALLOW\r\n"},
             {"Via: SIP/2.0/UDP 10.0.0.5:5062;branch=z9hG4bK_", "VIA "},
             {"CSeq: " + std::to_string(message.CSeq()), "CSEQ"}}) {
        ReplaceFirst(text, from, to);
    }
    // Three groups of upper-case hex digits joined by underscores, such as 1A_2B_3C, with a fourth
    // of 32 lower-case digits if there is one. Fixed tags like "mine" don't fit and stay readable.
    static const std::regex kId("[0-9A-F]+_[0-9A-F]+_[0-9A-F]+(_[0-9a-f]{32})?");
    // The dot doesn't match a line break, so a match stays within one header line. That is why the
    // signature has to be replaced before CR LF becomes "|" below.
    static const std::regex kSignature(R"(NTLM qop="auth", opaque=.*response="01000000[0-9a-f]{16}64000000")");
    // A zero doesn't match, so "Content-Length: 0" stays visible and an expected text still tells
    // an empty body from one of some length.
    static const std::regex kLength("Length: [1-9][0-9]*");
    text = std::regex_replace(std::regex_replace(text, kId, "ID"), kSignature, "SIGNED");
    text = std::regex_replace(text, kLength, "Length: N");
    ReplaceAll(text, "\r\n", "|");
    return text;
}

// Works on its own copy, so that a test can say that one answer equals another but for its status
// line.
std::string ReplaceFirstCopy(std::string text, std::string_view from, std::string_view to) {
    ReplaceFirst(text, from, to);
    return text;
}

/// `expected` has "|" for each CR LF; its own line breaks and indents are only layout.
template <typename Build>
void ExpectShape(const SipStackConfig& config, Build build, const std::string& expected) {
    SipMessage message(config);
    build(message);
    // A line break goes together with the spaces after it: "A|\n        B|" becomes "A|B|". An
    // expected text can thus be broken anywhere except before a space that belongs to the message.
    static const std::regex kLayout("\n *");
    EXPECT_EQ(Shape(message), std::regex_replace(expected, kLayout, ""));
}

// Both accounts are const and shared by the tests; a test that needs other settings changes a
// copy, as the dial-out case does.
const SipStackConfig kPlain = Account();
const SipStackConfig kOcs = Account("ann", "OCS");

SipStackConfig Ims() {
    SipStackConfig config = Account("ann", "IMS");
    config.credentials.imsIdentity = "impi";
    config.ims = {.path = "<sip:p>", .serviceRoute = "<sip:s>"};
    return config;
}

// The account decides the form: of the three texts only the IMS one has an Authorization with
// empty nonce and response, and only the OCS one is signed.
TEST(SipBuilders, Register) {
    // Unregistering is a REGISTER with expiry 0. The given Call-ID "call" is kept here, while the
    // empty one in the next two cases is replaced by a generated ID.
    ExpectShape(
        kPlain, [](SipMessage& m) { m.BuildUnregister({}, "call"); }, R"(
        REGISTER sip:x.org;transport=UDP SIP/2.0|To: Ann <sip:ann@x.org>|From: Ann <sip:ann@x.org>;tag=ID|VIA ID;rport|
        Call-ID: call|CSEQ REGISTER|Contact: <sip:ann@10.0.0.5:5062>;expires=0|Expires: 0|Max-Forwards: 70|ALLOW|
        User-Agent: xelvar UA|Content-Length: 0|)");
    ExpectShape(
        Ims(), [](SipMessage& m) { m.BuildRegister({}, ""); }, R"(
        REGISTER sip:x.org SIP/2.0|To: Ann <sip:ann@x.org>|From: Ann <sip:ann@x.org>;tag=ID|VIA ID;rport|Call-ID: ID|
        CSEQ REGISTER|Contact: <sip:ann@10.0.0.5:5062>;expires=3600;+g.oma.sip-im|Expires: 3600|Max-Forwards: 70|ALLOW|
        User-Agent: xelvar UA|
        Authorization: Digest username="impi@x.org",realm="x.org",nonce="",uri="sip:x.org",response=""|
        Content-Length: 0|)");
    // The OCS contact has no expires parameter, so the Expires header alone carries the 0.
    ExpectShape(
        kOcs, [](SipMessage& m) { m.BuildUnregister({}, ""); }, R"(
        REGISTER sip:x.org;transport=UDP SIP/2.0|To: Ann <sip:ann@x.org>|From: Ann <sip:ann@x.org>;tag=ID;epid=e1|
        VIA ID;rport|Call-ID: ID|CSEQ REGISTER|Contact: <sip:10.0.0.5:5062;transport=UDP>;
        methods="INVITE, MESSAGE, INFO, OPTIONS, BYE, CANCEL, NOTIFY, ACK, REFER, BENOTIFY";proxy=replace;
        +sip.instance="<urn:uuid:a4286f77-c483-581d-9fab-79049b41992c>"|Expires: 0|Max-Forwards: 70|
        User-Agent: xelvar UA|Authorization: SIGNED|Event: registration|
        Supported: gruu-10, adhoclist, msrtc-event-categories, com.microsoft.msrtc.presence|Allow-Events: presence|
        ms-keep-alive: UAC;hop-hop=yes|Content-Length: 0|)");
}

TEST(SipBuilders, Offers) {
    SipCall call = AudioCall();
    // Video and a key make the IMS offer carry P-Collaboration with type=video and P-Encryption
    // with key=k1; the OCS offer of the same call has neither.
    call.video.MediaValid = true;
    call.mediaKey = "k1";
    // `call` is captured by reference, so the change of remoteParty further down takes effect in
    // the next build. The empty last argument leaves it to the builder to generate the From tag.
    const auto invite = [&](SipMessage& m) { m.BuildInvite(call, {}, {}, "call", ""); };
    ExpectShape(Ims(), invite, R"(
        INVITE sip:bob@x.org;transport=UDP SIP/2.0|Route: <sip:p>, <sip:s>|P-Collaboration: no; type=video|
        P-Encryption: key=k1|To: Ann <sip:bob@x.org>|From: Ann <sip:ann@x.org>;tag=ID|VIA ID;rport|Call-ID: call|
        CSEQ INVITE|Contact: <sip:ann@10.0.0.5:5062;transport=UDP>|Max-Forwards: 70|ALLOW|User-Agent: xelvar UA|
        Content-Type: application/sdp|Content-Length: N|)");
    ExpectShape(kOcs, invite, R"(
        INVITE sip:bob@x.org SIP/2.0|VIA ID|Max-Forwards: 70|From: <sip:ann@x.org>;tag=ID;epid=e1|To: <sip:bob@x.org>|
        Call-ID: call|CSEQ INVITE|Contact: <sip:gruu>|User-Agent: xelvar UA|Supported: timer|Supported: ms-sender|
        Supported: ms-early-media|Supported: Replaces|ms-keep-alive: UAC;hop-hop=yes|
        Allow: INVITE, BYE, ACK, CANCEL, INFO, UPDATE, REFER, NOTIFY, BENOTIFY, OPTIONS|Proxy-Authorization: SIGNED|
        Content-Type: application/sdp|Content-Length: N|)");
    // An UPDATE belongs to a dialog, so it goes to the dialog's remote target and has its route
    // set, Call-ID and both tags. The word "Handoff" becomes a header of its own.
    ExpectShape(
        kPlain, [&](SipMessage& m) { m.BuildUpdate(call, {}, Dialog(), {}, "Handoff"); }, R"(
        UPDATE sip:bob@10.0.0.9;ob SIP/2.0|Route: <sip:p1;lr>, <sip:p2;lr>|P-Handoff: true|
        To: Ann <sip:bob@x.org>;tag=his|From: Ann <sip:ann@x.org>;tag=mine|VIA ID;rport|Call-ID: call|CSEQ UPDATE|
        Contact: <sip:ann@10.0.0.5:5062>|Max-Forwards: 70|ALLOW|User-Agent: xelvar UA|Content-Type: application/sdp|
        Content-Length: N|)");

    SipMessage vcs(Account("ann", "VCS"));
    call.remoteParty = "bob@y.org";
    invite(vcs);
    EXPECT_TRUE(vcs.Text().starts_with("INVITE sip:bob@y.org SIP/2.0\r\n"));
}

TEST(SipBuilders, CancelAndAck) {
    SipMessage invite(kPlain);
    invite.BuildInvite(AudioCall(), {}, {}, "call", "mine");
    // `invite` is captured by reference, so the same lambda later cancels the OCS invite that is
    // assigned to it. A CANCEL stops the INVITE whose transaction it matches, hence the check with
    // Matches.
    const auto cancel = [&](SipMessage& m) {
        m.BuildCancel(AudioCall(), invite);
        EXPECT_TRUE(m.Matches(invite));
    };
    ExpectShape(kPlain, cancel, R"(
        CANCEL sip:bob@x.org;transport=UDP SIP/2.0|VIA ID;rport|Max-Forwards: 70|From: <sip:ann@x.org>;tag=mine|
        To: <sip:bob@x.org>|Call-ID: call|CSEQ CANCEL|Content-Length: 0|)");
    invite = SipMessage(kOcs);
    invite.BuildInvite(AudioCall(), {}, {}, "call", "mine");
    // The callee's tag arrives only with an answer. The CANCEL goes without it, like the INVITE it
    // is meant for, but the ACK has tag=his, since it confirms the answer of that one callee.
    invite.SetToTag("his");
    ExpectShape(kOcs, cancel, R"(
        CANCEL sip:bob@x.org SIP/2.0|Proxy-Authorization: SIGNED|Via: SIP/2.0/UDP 10.0.0.5:5062|Max-Forwards: 70|
        From: <sip:ann@x.org>;tag=mine;epid=e1|To: <sip:bob@x.org>|Call-ID: call|CSEQ CANCEL|
        Content-Length: 0|)");
    // The contact's brackets are taken off for the request line, and the route set "<sip:p1;lr>,
    // <sip:p2;lr>" is split into one Route line for each proxy.
    ExpectShape(
        kOcs, [&](SipMessage& m) { m.BuildInviteAckToContact(invite, "<sip:b>", Dialog().routeSet); }, R"(
        ACK sip:b SIP/2.0|Route: <sip:p1;lr>|Route: <sip:p2;lr>|Proxy-Authorization: SIGNED|
        To: Ann <sip:bob@x.org>;tag=his|From: Ann <sip:ann@x.org>;tag=mine;epid=e1|VIA ID;rport|Call-ID: call|CSEQ ACK|
        Max-Forwards: 70|Content-Length: 0|)");
}

TEST(SipBuilders, TheAckOfARepeatedSuccessGoesToTheCallee) {
    // The same headers serve a success and a refusal, so a difference between the two ACKs comes
    // from the status alone.
    const std::string headers =
        "Via: SIP/2.0/UDP a;branch=b\nRoute: <sip:p;lr>\nFrom: <sip:ann@x.org>;tag=1\n"
        "To: <sip:bob@x.org>;tag=2\nContact: <sip:bob@10.0.0.9>\nCall-ID: c\nCSeq: 4 INVITE\n\n";
    // The lines that both ACKs have in common. The branch is the one value in them that differs:
    // new for the 200, the INVITE's own "b" for the 487.
    const auto rest = [](std::string_view branch) {
        return FormatString(
            "To: <sip:bob@x.org>;tag=2\nFrom: <sip:ann@x.org>;tag=1\n"
            "Via: SIP/2.0/UDP 10.0.0.5:5062;branch=%s;rport\nCall-ID : c\nCSeq: 4 ACK\n"
            "Content-Length: 0\n\n",
            branch);
    };
    // The ACK of a 2xx is a transaction of its own; that of a refusal belongs to the INVITE's.
    const SipMessage ack = Parsed(Parsed(Crlf("SIP/2.0 200 Ok\n" + headers)).BuildAck());
    EXPECT_THAT(ack.Branch(), testing::StartsWith("z9hG4bK_"));
    // After a success the request line has the address from Contact, without its brackets, and the
    // Route header is carried over.
    EXPECT_EQ(ack.Text(), Crlf("ACK sip:bob@10.0.0.9 SIP/2.0\nRoute: <sip:p;lr>\n" + rest(ack.Branch())));
    EXPECT_EQ(Parsed(Crlf("SIP/2.0 487 x\n" + headers)).BuildAck(),
              Crlf("ACK sip:ann@x.org;transport=UDP SIP/2.0\n" + rest("b")));
}

TEST(SipBuilders, ARequestLineHasOnlyTheAddressOfAContact) {
    SipDialog dialog = Dialog();
    // The display name, the brackets and +sip.instance are syntax of a header. A request line
    // takes a bare URI, so just the part between the brackets may remain.
    dialog.remoteTarget = R"("Bob" <sip:bob@10.0.0.9>;+sip.instance="x")";
    SipMessage message(kPlain);
    message.BuildRefer("bob", "carol", dialog);
    EXPECT_TRUE(message.Text().starts_with("REFER sip:bob@10.0.0.9 SIP/2.0\r\n")) << message.Text();
}

TEST(SipBuilders, ByeAndTransfer) {
    // Call-ID, route set and the tags "his" and "mine" come from the dialog in all four requests
    // of this test. The peer finds the call by Call-ID and tags, so a request with others would
    // not belong to it.
    ExpectShape(
        kPlain, [](SipMessage& m) { m.BuildBye("bob", Dialog(), true); }, R"(
        BYE sip:bob@10.0.0.9 SIP/2.0|Route: <sip:p1;lr>, <sip:p2;lr>|To: Ann <sip:bob@x.org>;tag=his|
        From: Ann <sip:ann@x.org>;tag=mine|VIA ID;rport|Call-ID: call|CSEQ BYE|Max-Forwards: 70|ALLOW|
        User-Agent: xelvar UA|Content-Length: 0|)");
    ExpectShape(
        kOcs, [](SipMessage& m) { m.BuildBye("bob", Dialog(), false); }, R"(
        BYE sip:bob@10.0.0.9;ob SIP/2.0|Route: <sip:p1;lr>, <sip:p2;lr>|Proxy-Authorization: SIGNED|
        To: Bob <sip:bob@y.org>;tag=his|From: <sip:ann@x.org>;tag=mine|VIA ID;rport|Call-ID: call|CSEQ BYE|
        Max-Forwards: 70|ALLOW|User-Agent: xelvar UA|Content-Length: 0|)");
    // Refer-To names the new party and Referred-By names us; "carol" gets the account's domain
    // just as "bob" does.
    ExpectShape(
        kPlain, [](SipMessage& m) { m.BuildRefer("bob", "carol", Dialog()); }, R"(
        REFER sip:bob@10.0.0.9;ob SIP/2.0|Route: <sip:p1;lr>, <sip:p2;lr>|To: <sip:bob@x.org>;tag=his|
        From: <sip:ann@x.org>;tag=mine|VIA ID;rport|Call-ID: call|CSEQ REFER|Contact: <sip:ann@10.0.0.5:5062>|
        Max-Forwards: 70|Refer-To: <sip:carol@x.org>|Referred-By: <sip:ann@x.org>|Content-Length: 0|)");
    // The NOTIFY reports how a transfer is going. 183 is a provisional status, so the subscription
    // is still active, and the report travels in a message/sipfrag body.
    ExpectShape(
        kPlain, [](SipMessage& m) { m.BuildReferNotify("bob", Dialog(), 183); }, R"(
        NOTIFY sip:bob@x.org SIP/2.0|Route: <sip:p1;lr>, <sip:p2;lr>|To: <sip:bob@x.org>;tag=his|
        From: <sip:ann@x.org>;tag=mine|VIA ID|Call-ID: call|CSEQ NOTIFY|Contact: <sip:bob@10.0.0.9;ob>|
        Max-Forwards: 70|Event: refer|Content-Type: message/sipfrag|Subscription-State: active;expires=3600|
        Content-Length: N|)");
}

TEST(SipBuilders, RequestsOutsideACall) {
    // Outside a dialog the From tag and Call-ID are generated, hence ID in both. The two blanks
    // after "To:" are part of the text that is sent.
    const std::string addressing = "To:  <sip:bob@x.org>|From: Ann <sip:ann@x.org>;tag=ID|VIA ID;rport|Call-ID: ID|";
    // The type given here is not the one sent: application/synchronizing+xml goes out as
    // text/whiteboard+xml, with P-Collaboration naming the whiteboard.
    const InstantMessage drawing{"bob", "application/synchronizing+xml", "<a/>", true};
    ExpectShape(
        Ims(), [&](SipMessage& m) { m.BuildMessage(drawing); }, R"(
        MESSAGE sip:bob@x.org SIP/2.0|P-Collaboration: yes; type=whiteboard;|P-Synchronizing: true|Privacy: none|
        Accept-Contact: *;+g.oma.sip-im|)" + addressing + R"(CSEQ MESSAGE|Contact: <sip:ann@10.0.0.5:5062>|
        Max-Forwards: 70|ALLOW|User-Agent: xelvar UA|Content-Type: text/whiteboard+xml|Content-Length: N|)");
    ExpectShape(
        kPlain, [](SipMessage& m) { m.BuildKeepAliveOptions("bob"); },
        "OPTIONS sip:bob@x.org SIP/2.0|" + addressing + R"(CSEQ OPTIONS|Max-Forwards: 10|
        User-Agent: xelvar UA|Content-Type: keepalive|Content-Length: 0|)");
    // The extra header line brings its own CR LF and goes right after the request line; the 3
    // becomes Max-Forwards.
    ExpectShape(
        kPlain, [](SipMessage& m) { m.BuildP2PInfo("bob", "P-P2P: x\r\n", "<a/>", 3); },
        "INFO sip:bob@x.org SIP/2.0|P-P2P: x|" + addressing + R"(CSEQ INFO|Max-Forwards: 3|
        User-Agent: xelvar UA|Content-Type: application/p2p+xml|Content-Length: N|)");
    ExpectShape(
        kPlain,
        [](SipMessage& m) {
            // The 900 is the Expires of the request, and a body of type
            // application/simple-filter+xml goes with it.
            m.BuildSubscribe({"bob", 900, "presence"}, {});
        },
        "SUBSCRIBE sip:bob@x.org SIP/2.0|" + addressing + R"(CSEQ SUBSCRIBE|Max-Forwards: 70|Event: presence|
        Content-Type: application/simple-filter+xml|Expires: 900|Contact: <sip:ann@10.0.0.5:5062;transport=UDP>|
        User-Agent: xelvar UA|Content-Length: N|)");

    // Expiry 0 together with the tag of an earlier publication takes that publication back (RFC
    // 3903), so the request needs no body. Both values come from the settings, not from the
    // arguments.
    SipStackConfig leaving = Ims();
    leaving.presence = {.publicationTag = "t1", .publicationExpiry = 0};
    ExpectShape(
        leaving, [](SipMessage& m) { m.BuildPublish(true, {}, "call"); }, R"(
        PUBLISH sip:ann@x.org SIP/2.0|To:  <sip:ann@x.org>|From: Ann <sip:ann@x.org>;tag=ID|VIA ID;rport|Call-ID: call|
        CSEQ PUBLISH|Max-Forwards: 70|Event: presence|Expires: 0|SIP-If-Match: t1|User-Agent: xelvar UA|
        Route: <sip:p>, <sip:s>|Content-Length: 0|)");
    // Sent to our own address. With Expires: 0 a SUBSCRIBE fetches the state once and leaves no
    // lasting subscription.
    ExpectShape(
        kOcs, [](SipMessage& m) { m.BuildProvisioningSubscribe(); }, R"(
        SUBSCRIBE sip:ann@x.org SIP/2.0|VIA ID|From: Ann <sip:ann@x.org>;tag=ID;epid=e1|To:  <sip:ann@x.org>|
        Max-Forwards: 70|CSEQ SUBSCRIBE|Call-ID: ID|Proxy-Authorization: SIGNED|Contact: <sip:gruu>|
        User-Agent: xelvar UA|Event: vnd-microsoft-provisioning-v2|
        Accept: application/vnd-microsoft-roaming-provisioning-v2+xml|Supported: com.microsoft.autoextend|
        Supported: ms-benotify|Proxy-Require: ms-benotify|Supported: ms-piggyback-first-notify|
        Content-Type: application/vnd-microsoft-roaming-provisioning-v2+xml|Expires: 0|Content-Length: N|)");
}

TEST(SipBuilders, AMessageHasItsAccountsSettingsAsTheyStandWhenItIsMade) {
    SipStackConfig account = Account();
    const SipMessage first(account);
    EXPECT_EQ(&SipMessage(account).Config(), &first.Config());  // Equal settings are shared, not copied.
    // More changes than the settings kept for sharing, then back to the first.
    for (const int port : {5070, 5071, 5072, 5073, 5074, 5062}) {
        // The same object is changed in place, so a message that got the shared settings of an
        // earlier round would show the earlier port in its Via.
        account.localPort = port;
        SipMessage options(account);
        options.BuildKeepAliveOptions("bob");
        EXPECT_THAT(options.Text(), HasSubstr(FormatString("10.0.0.5:%d;branch=", port)));
    }
    // `first` keeps the settings it was made with, even though `account` has had five other ports
    // since.
    EXPECT_EQ(first.Config().localPort, 5062);
}

TEST(SipBuilders, AnAccountsSettingsGoWithItsLastMessage) {
    SipStackConfig account = Account();
    account.credentials.password = "secret";
    // A weak pointer watches the shared settings without keeping them alive. A shared pointer here
    // would itself hold them and make the last check fail.
    std::weak_ptr<const SipStackConfig> shared;
    {
        const SipMessage message(account);
        shared = message.SharedConfig();
        // While one message lives, a second one from equal settings must get the very same object:
        // shared pointers compare by address.
        EXPECT_EQ(SipMessage(account).SharedConfig(), shared.lock());
    }
    // After a sign-out nothing on the thread may still hold the password.
    EXPECT_TRUE(shared.expired());
}

TEST(SipBuilders, NamesAndTextsCannotBreakOutOfTheirPlace) {
    SipMessage message(kPlain);
    // Left in place, the breaks in the name would begin a P-P2P header, and those in the type
    // would end the headers early and turn what follows into body.
    message.BuildMessage({"bob\r\nP-P2P: action=Accept\r\n", "text/plain\r\n\r\n", "hi"});
    EXPECT_EQ(message.GetP2PHeaders().p2p, "");
    EXPECT_EQ(Parsed(message.Text()).Body(), "hi\n");

    // The entity attribute is in single quotes, so an apostrophe would end it early and becomes
    // &apos;. In the status text "</other>" would close the element, so its markup characters are
    // escaped too.
    SipStackConfig config = Account("o'neil");
    config.presence.presenceText = "R&D </other>";
    SipMessage publish(config);
    publish.BuildPublish(true, {}, "");
    EXPECT_THAT(publish.Text(), HasSubstr("entity='sip:o&apos;neil@x.org'"));
    EXPECT_THAT(publish.Text(), HasSubstr("<other>R&amp;D &lt;/other&gt;</other>"));

    SipMessage batch(kOcs);
    // Here the attribute is in double quotes, so it is the double quote in the second name that
    // must become &quot;.
    batch.BuildBatchSubscribe({"b1", "b\"2"});
    EXPECT_THAT(batch.Text(), HasSubstr(R"(<adhocList><resource uri="sip:b1@x.org"/>)"
                                        R"(<resource uri="sip:b&quot;2@x.org"/></adhocList>)"));
}

TEST(SipBuilders, LineBreaksAreDroppedFromTheStartOnWhereverTheyAre) {
    // Breaks before `start` stay. In the fourth row 3 is the index of "b", so the CR LF at 1 and 2
    // is kept and the CR after "c" goes.
    const struct {
        std::string text;
        size_t start;
        std::string expected;
    } cases[] = {
        {"To: bob", 0, "To: bob"},         {"To: bob\n", 0, "To: bob"}, {"\rTo: b\nob\r\n", 0, "To: bob"},
        {"a\r\nb: c\rd", 3, "a\r\nb: cd"}, {"a\r\nb", 3, "a\r\nb"},     {"\n\r\n", 0, ""},
    };
    // The copy is needed: DropLineBreaks changes its text in place, and the cases are const.
    for (auto [text, start, expected] : cases) {
        DropLineBreaks(text, start);
        EXPECT_EQ(text, expected) << start;
    }
}

TEST(SipBuilders, AnswersToAnInvite) {
    SipMessage invite = Parsed(Invite());
    // Our tag is set on the request before an answer is made. Of the answers below only the plain
    // account's 100 lacks it; a 100 sets up no dialog.
    invite.SetToTag("mine");
    const DialogInfo parties = invite.GetDialogInfo();
    const auto trying = [&](SipMessage& m) { m.BuildTrying(invite, parties); };
    const auto ringing = [&](SipMessage& m) { m.BuildRinging(invite, parties); };
    const auto progress = [&](SipMessage& m) { m.BuildSessionProgress(invite, parties, AudioCall(), {}); };
    const auto ok = [&](SipMessage& m) { m.BuildOkWithOffer(invite, parties, AudioCall(), invite.RouteSet(), 200); };
    // The extra line comes right after the status line for the plain account; the OCS refusal at
    // the end doesn't have it.
    const auto refuse = [&](SipMessage& m) { m.BuildTemporarilyUnavailable(invite, parties, "P-X: y\r\n"); };

    // Each proxy finds its transaction by its own Via value, whatever parameters it put there.
    const std::string via =
        "Via: SIP/2.0/UDP p1;branch=b1|Via: SIP/2.0/UDP 10.0.0.9;rport=7;received=192.0.2.9;branch=b2|";
    // Not const, because the OCS answers further down use it for lines that also have the caller's
    // epid.
    std::string names = "From: Bob <sip:bob@y.org>;tag=his|To: <sip:ann@x.org>;tag=mine|";
    const std::string call = "Call-ID: call|CSEQ INVITE|";
    const std::string contact = "Contact: <sip:ann@10.0.0.5:5062>|";
    const std::string empty = "Content-Length: 0|";
    const std::string sdp = "Content-Type: application/sdp|Content-Length: N|";
    ExpectShape(kPlain, trying,
                "SIP/2.0 100 Trying|" + via + "From: Bob <sip:bob@y.org>;tag=his|To: <sip:ann@x.org>|" + call + empty);
    ExpectShape(kPlain, ringing, "SIP/2.0 180 Ringing|" + via + names + contact + call + empty);
    // The 183 has Content-Length before Content-Type, the other way round from `sdp`, so both are
    // written out.
    ExpectShape(kPlain, progress,
                "SIP/2.0 183 Session Progress|" + via + names + "Contact: <sip:bob@10.0.0.9>|" + call +
                    "Content-Length: N|Content-Type: application/sdp|");
    ExpectShape(kPlain, ok, "SIP/2.0 200 Ok|Route: <sip:p1;lr>|" + via + names + contact + call + sdp);
    ExpectShape(kPlain, refuse, "SIP/2.0 480 Temporarily Unavailable|P-X: y|" + via + names + call + empty);

    // A provider's proxy learns the dialog's route only from the Record-Route that it gets back.
    const std::string route = "Record-Route: <sip:p1;lr>|";
    SipStackConfig dialout = kPlain;
    dialout.dialoutActive = true;
    ExpectShape(dialout, ringing, "SIP/2.0 180 Ringing|" + via + route + names + contact + call + empty);
    ExpectShape(dialout, ok, "SIP/2.0 200 Ok|" + route + via + names + contact + call + sdp);

    names = "From: Bob <sip:bob@y.org>;tag=his;epid=e2|To: <sip:ann@x.org>;tag=mine|";
    const std::string signature = "Proxy-Authorization: SIGNED|";
    const std::string agent = "User-Agent: xelvar UA|";
    // All four OCS answers are signed, even the 100, but the place varies: after CSeq in the 100
    // and 180, after Via in the 200, after Record-Route in the 480.
    ExpectShape(kOcs, trying, "SIP/2.0 100 Trying|" + via + names + call + signature + agent + empty);
    ExpectShape(kOcs, ringing, "SIP/2.0 180 Ringing|" + via + route + names + call + signature + agent + empty);
    ExpectShape(kOcs, ok,
                "SIP/2.0 200 Ok|" + route + via + signature + names + "Contact: <sip:gruu>|" + call + agent +
                    "ALLOW|Supported: Replaces|" + sdp);
    ExpectShape(kOcs, refuse, "SIP/2.0 480 Temporarily Unavailable|" + via + route + signature + names + call + empty);
}

TEST(SipBuilders, Echoes) {
    // Both kinds of answer repeat these lines in the spelling they arrived in: "v" is not written
    // out as Via.
    const std::string kept = "v: SIP/2.0/UDP a\nAccept-Contact: *\nAuthentication-Info: x\n";
    const std::string rest = Crlf(kept + "Contact: <sip:b>\nContent-Type: text/plain\nl: 2\n\nhi");
    const SipMessage request = Parsed("INFO sip:a SIP/2.0\r\n" + rest);
    EXPECT_EQ(request.BuildResponse(202), "SIP/2.0 202 Accepted\r\n" + rest);
    // The empty answer leaves out Contact, Content-Type, the old length and the body, and states a
    // length of 0 itself.
    EXPECT_EQ(request.BuildEmptyResponse(100), Crlf("SIP/2.0 100 Trying\n" + kept + "Content-Length: 0\n\n"));

    // A final answer outside a dialog gets our tag, the same for each copy of the request; a dialog's keeps its own.
    const SipMessage options =
        Parsed(Crlf("OPTIONS sip:a SIP/2.0\nVia: SIP/2.0/UDP a;branch=z9hG4bK1\n"
                    "t: <sip:a>\nf: <sip:b>;tag=b\ni: c\nCSeq: 1 OPTIONS\n\n"));
    const std::string tagged = options.BuildEmptyResponse(200);
    EXPECT_THAT(tagged, testing::ContainsRegex("\r\nt: <sip:a>;tag=[0-9a-f]{16}\r\n"));
    // The request has neither Contact nor body, so the two builders give the same text but for the
    // status. That the tags are equal shows that they are not drawn at random for each answer.
    EXPECT_EQ(options.BuildResponse(415), ReplaceFirstCopy(tagged, "200 Ok", "415 Unsupported Media Type"));
    EXPECT_THAT(options.BuildEmptyResponse(100), HasSubstr("\r\nt: <sip:a>\r\n"));
    const SipMessage bye = Parsed(Crlf("BYE sip:a SIP/2.0\nTo: <sip:a>;tag=ours\nCSeq: 2 BYE\n\n"));
    EXPECT_THAT(bye.BuildEmptyResponse(481), HasSubstr("\r\nTo: <sip:a>;tag=ours\r\n"));
    // The minimal answer keeps Via, which leads it back to the sender, but not the other two lines
    // in `kept`.
    EXPECT_EQ(request.BuildMinimalResponse(481), Crlf("SIP/2.0 481 Subscription does not exist\nv: SIP/2.0/UDP a\n"
                                                      "User-Agent: xelvar UA\nContent-Length: 0\n\n"));

    // The same request read under an OCS account: the signature goes right after the status line,
    // the body stays as it was, and Authentication-Info is not repeated.
    const std::string signedAnswer = Parsed(request.Text(), kOcs).BuildResponse(200);
    EXPECT_THAT(signedAnswer, testing::StartsWith("SIP/2.0 200 Ok\r\nProxy-Authorization: NTLM "));
    EXPECT_THAT(signedAnswer, testing::EndsWith("l: 2\r\n\r\nhi"));
    EXPECT_THAT(signedAnswer, Not(HasSubstr("Authentication-Info")));
}

}  // namespace
}  // namespace ilumerio
