/*
 * Feeds SIP texts to the parser and checks what its accessors return, from plain requests through
 * compact, folded and quoted headers to badly broken input. WithHeaders wraps bare header lines in
 * a 200 answer; tests that need a request line or a body give the whole message. Related values
 * are compared as one tuple, so that a failure shows them together. The torture test at the end
 * also builds answers from what was read and parses them again, because a message that was
 * accepted must still be fit to be answered.
 */
#include <gtest/gtest.h>

#include "tests/xSip/message/Samples.h"
#include "xSip/message/HeaderLines.h"

namespace ilumerio {
namespace {

using namespace sample;
using namespace std::string_literals;

// The first of the two breaks ends the last header and the second makes the blank line that closes
// the headers, so `lines` needs none at its end.
SipMessage WithHeaders(std::string_view lines, SipStackConfig config = Account()) {
    return Parsed(Crlf("SIP/2.0 200 Ok\n"s.append(lines) + "\n\n"), std::move(config));
}

TEST(SipParser, ReadsARequest) {
    const SipMessage invite = Parsed(Invite());
    EXPECT_TRUE(invite.IsRequest());
    EXPECT_EQ(invite.Method(), SipMethod::Invite);
    EXPECT_EQ(std::tuple(invite.CallId(), invite.CSeq(), invite.Branch()), std::tuple("call", 7, "b1"));
    EXPECT_EQ(std::tuple(invite.FromTag(), invite.ToTag(), invite.ToUser()), std::tuple("his", "", "ann"));
    EXPECT_EQ(invite.ViaList(), "SIP/2.0/UDP p1;branch=b1, SIP/2.0/UDP 10.0.0.9;branch=b2");
    // ViaList leaves out received and rport, so they have accessors of their own. The sample's
    // first Via has neither, and both values come from the second.
    EXPECT_EQ(std::tuple(invite.ViaReceived(), invite.ViaRport()), std::tuple("192.0.2.9", 7));
    EXPECT_EQ(invite.Contact(), "sip:bob@10.0.0.9");
    EXPECT_EQ(invite.Body(), "v=0\n\n");

    const DialogInfo parties = invite.GetDialogInfo();
    EXPECT_EQ(std::tuple(parties.from, parties.to, parties.contact, parties.fromUser),
              std::tuple("Bob <sip:bob@y.org>", "<sip:ann@x.org>", "<sip:bob@10.0.0.9>", "bob"));
    EXPECT_EQ(std::tuple(invite.ReadRemoteEpid(), invite.GetEncryptionKey(), invite.GetMaxForwards()),
              std::tuple("e2", "k1", -1));
}

TEST(SipParser, ReadsCompactFormsListsAndBlanksBeforeTheColon) {
    const SipMessage answer = WithHeaders(R"(v: SIP/2.0/UDP a, SIP/2.0/UDP b;branch=b2
F: <sip:ann@x.org>;tag=1
t	: <sip:bob@x.org>;tag=2;x
Call-ID : c
CSeq: 9 bye
Record-Route: <sip:a;lr>, <sip:strict>
Route: <sip:b;lr>
m: sip:10.0.0.5;Expires=60)");
    // An answer has no method in its first line, so "9 bye" in CSeq supplies it.
    EXPECT_EQ(std::tuple(answer.IsRequest(), answer.StatusCode(), answer.Method()),
              std::tuple(false, 200, SipMethod::Bye));
    // The first Via has no branch, so b2 is taken from the next one.
    EXPECT_EQ(std::tuple(answer.Branch(), answer.FromTag(), answer.ToTag(), answer.CallId()),
              std::tuple("b2", "1", "2", "c"));
    // Record-Route and Route are joined in that order. sip:strict has no lr parameter and is left
    // out.
    EXPECT_EQ(answer.RouteSet(), "<sip:a;lr>, <sip:b;lr>");
    // Without angle brackets, what follows the semicolon belongs to the header and not to the
    // address, so Expires=60 is the expiry of the binding.
    EXPECT_EQ(answer.ContactExpires(), "60");
}

TEST(SipParser, ReadsNamesInAnyCaseFoldedLinesAndWhiteSpaceAroundSeparators) {
    // Three spellings of the same headers with one expected result. A line that starts with a
    // blank continues the header before it, and 0009 is 9. In the last spelling tag=1 stands
    // inside a quoted value and must not hide the real tag, whose own quotes are taken off.
    for (const char* lines : {
             "call-id: c\nCSEQ: 9 bye\nT: <sip:bob@x.org> ; TAG = 2",
             "I: c\ncseq:\t0009\n  BYE\nto:\n <sip:bob@x.org>\n\t;tag=2",
             "CALL-ID:\tc \nCSeq : 9\tBye\nTo: \"Bob\" <sip:bob@x.org>;x=\"tag=1\";tag=\"2\"",
         }) {
        const SipMessage answer = WithHeaders(lines);
        EXPECT_EQ(std::tuple(answer.CallId(), answer.CSeq(), answer.Method(), answer.ToTag(), answer.ToUser()),
                  std::tuple("c", 9, SipMethod::Bye, "2", "bob"))
            << lines;
    }

    const SipMessage message = WithHeaders(R"(v: SIP / 2.0 / UDP
  192.0.2.4 : 5062 ; Branch = z9hG4bK1 ; RECEIVED = 192.0.2.9 ; rport = 7 , SIP/2.0/TCP b;branch=z9hG4bK2
c: Application / SDP ; charset = x
o: presence
r: <sip:carol@x.org>
Record-Route: <sip:p1;LR>
Route: sip:p2;lr)");
    EXPECT_EQ(message.ViaList(), "SIP/2.0/UDP 192.0.2.4:5062;branch=z9hG4bK1, SIP/2.0/TCP b;branch=z9hG4bK2");
    EXPECT_EQ(std::tuple(message.Branch(), message.ViaReceived(), message.ViaRport()),
              std::tuple("z9hG4bK1", "192.0.2.9", 7));
    // The type is put in lower case and loses its blanks; its parameter stays as it came.
    EXPECT_EQ(message.ContentType(), "application/sdp; charset = x");
    EXPECT_EQ(std::tuple(message.GetSubscriptionInfo().event, message.GetReferTo()), std::tuple("presence", "carol"));
    // The lr parameter counts in either case and without brackets, yet the text of each route is
    // passed on unchanged.
    EXPECT_EQ(message.RouteSet(), "<sip:p1;LR>, sip:p2;lr");

    // The first of a repeated parameter counts, and a tab before the address becomes a space.
    const SipMessage repeated = WithHeaders("Via: SIP/2.0/UDP\ta;rport;branch=x;Branch=y;received=r1;received=r2");
    // The second branch is dropped from the list, and an rport without a value reads as 0.
    EXPECT_EQ(repeated.ViaList(), "SIP/2.0/UDP a;branch=x");
    EXPECT_EQ(std::tuple(repeated.Branch(), repeated.ViaReceived(), repeated.ViaRport()), std::tuple("x", "r1", 0));
}

TEST(SipParser, QuotedStringsHideTheSeparatorsThatTheyHold) {
    const SipMessage request = Parsed(Crlf(R"(INVITE sip:ann@x.org SIP/2.0
From: "Eve;tag=forged, <sip:boss@x>" <sip:eve@y.org>;epid=e9;tag=real
To: "Ann \" ;tag=no" <sip:ann@x.org>
Contact: "A, B" <sip:eve@10.0.0.9>;expires=30

)"));
    // What stands between quotes is part of the name, so ";tag=forged" is no parameter. In To the
    // escaped quote doesn't end the name, which leaves ";tag=no" inside it and the To tag empty.
    EXPECT_EQ(std::tuple(request.FromTag(), request.ToTag(), request.ToUser()), std::tuple("real", "", "ann"));
    EXPECT_EQ(std::tuple(request.GetFromUser(), request.ReadRemoteEpid()), std::tuple("eve", "e9"));
    // The header is returned without its tag, but the epid before the tag is kept, and so is the
    // quoted name.
    EXPECT_EQ(request.GetDialogInfo().from, R"("Eve;tag=forged, <sip:boss@x>" <sip:eve@y.org>;epid=e9)");
    EXPECT_EQ(request.GetDialogInfo().to, R"("Ann \" ;tag=no" <sip:ann@x.org>)");
    EXPECT_EQ(std::tuple(request.Contact(), request.ContactExpires()), std::tuple("sip:eve@10.0.0.9", "30"));
}

TEST(SipParser, FindsTheDialogsPartiesAsTheHeadersReadThem) {
    const auto fields = [](const DialogInfo& parties) {
        return std::tuple(parties.from, parties.to, parties.contact, parties.fromUser);
    };
    // The rows include repeated headers, addresses without brackets, folded lines, an empty
    // address and no headers at all. The test asks for agreement between messages, not for
    // particular values.
    const std::string headers[] = {
        "From: Bob <sip:bob@y.org>;tag=1\nTo: <sip:ann@x.org>\nContact: <sip:bob@h>",
        "f: sip:bob@y.org ;epid=2 ; tag = 1;x\nt: \"A;tag=\" <sip:ann@x.org> ;tag=9\nm: *",
        "From: <sip:old@y.org>;tag=1\nFrom: <sips:new@y.org>;a;b=c\nTo: ann\nContact: <sip:1@h>\nContact: <sip:2@h>",
        "From:\n <sip:folded@y.org>\n\t;tag=1\nTo: ;tag=2",
        "To: <sip:ann@x.org>;TAG=3;tag=4",
        "",
    };
    for (const std::string& lines : headers) {
        const std::string text = Crlf("INVITE sip:ann@x.org SIP/2.0\n" + lines + "\n\n");
        // What a message remembers about its text has to hold after a move and a copy as well;
        // pointers into the old text would not.
        SipMessage parsed = Parsed(text);
        const SipMessage moved(std::move(parsed));
        const SipMessage copied = moved;  // NOLINT(performance-unnecessary-copy-initialization): a copy reads the same.
        EXPECT_EQ(fields(copied.GetDialogInfo()), fields(SipMessage(text).GetDialogInfo())) << lines;
        EXPECT_EQ(fields(moved.GetDialogInfo()), fields(SipMessage(text).GetDialogInfo())) << lines;
    }
}

TEST(SipAccessors, ListEveryBindingOfARegistrarsAnswer) {
    const SipMessage answer = WithHeaders(R"(Contact: <sip:ann@192.0.2.8:5060>;expires=20, "Ann, at home"
 <sip:ann@10.0.0.5:5062;transport=udp>;q=0.5;EXPIRES=3600
m: sip:ann@192.0.2.9;expires="5", <sip:ann@192.0.2.10>)");
    // `expires` is optional, so that a binding without the parameter differs from one with
    // expires=0.
    std::vector<std::tuple<std::string, std::string, std::optional<int32_t>>> bindings;
    for (const ContactBinding& binding : answer.GetContacts())
        bindings.emplace_back(binding.uri, binding.parameters, binding.expires);
    // The address ends at its bracket or, without brackets, at the first semicolon. The parameters
    // are kept as written while the expiry is read as a number, so "5" in quotes gives 5. The
    // parentheses around the list keep the macro from splitting it at its commas.
    EXPECT_EQ(bindings, (decltype(bindings){{"sip:ann@192.0.2.8:5060", ";expires=20", 20},
                                            {"sip:ann@10.0.0.5:5062;transport=udp", ";q=0.5;EXPIRES=3600", 3600},
                                            {"sip:ann@192.0.2.9", ";expires=\"5\"", 5},
                                            {"sip:ann@192.0.2.10", "", std::nullopt}}));
    EXPECT_TRUE(WithHeaders("Subject: none").GetContacts().empty());
}

TEST(SipParser, NeitherTheBodyNorALongerNameCanForgeAHeader) {
    // One length denies that there is a body, the other claims more than the 56 bytes that follow.
    // In both cases the header-like lines of the body must not be read as headers.
    for (const char* length : {"0", "60"}) {
        const SipMessage message =
            Parsed(Crlf("MESSAGE sip:ann@x.org SIP/2.0\nFrom: <sip:bob@x.org>;tag=1\n"
                        "From-Boss: <sip:boss@x>;tag=2\nTopic: sip:boss@x\nContent-Length: "s +
                        length + "\n\nFrom: sip:boss@x;tag=3\nP-P2P: action=Accept\nExpires: 5"));
        EXPECT_EQ(message.GetFromUser(), "bob");
        EXPECT_EQ(message.FromTag(), "1");
        // Topic begins like To but is another header, and there is no To here, so the user is
        // empty.
        EXPECT_EQ(message.GetToUser(), "");
        EXPECT_EQ(message.GetP2PHeaders().p2p, "");
        EXPECT_EQ(message.GetSubscribeResponseInfo().expires, 0);
    }
}

// Each line's header is told by its number, given once when the lines are split: it must agree with the names.
TEST(SipParser, NumbersAHeaderByEitherNameInAnyCaseAndNothingElse) {
    const auto anyCase = [](std::string_view name, bool upper) {
        std::string changed(name);
        for (size_t i = 0; i < changed.size(); ++i) {
            // Flips the case of every second letter: "Via" becomes "viA" with `upper` and "VIa"
            // without. The letter check matters, as flipping that bit in a hyphen would give a CR.
            if (IsLetter(changed[i]) && (i % 2 == 0) == upper) changed[i] = static_cast<char>(changed[i] ^ 0x20);
        }
        return changed;
    };
    // Near misses: names one letter too long or too short, and characters that a careless case
    // fold would take for letters, such as "@" and "[" beside the alphabet in ASCII or \xc1, which
    // is "A" with the top bit set.
    std::vector<std::string> names = {"",
                                      "1",
                                      "@",
                                      "`",
                                      "{",
                                      "[",
                                      "\xc1",
                                      "Vias",
                                      "Vi",
                                      "Call_ID",
                                      "CallID",
                                      "Content-Lengths",
                                      "Content-Lengt",
                                      "Record-Routes",
                                      "WWW-Authenticat",
                                      "P-Asserted-Identity",
                                      "Identity-Infos",
                                      "Authentication-Info "};
    for (const HeaderName& header : sip_header::kNumbered) {
        for (const std::string_view name : {header.full, header.compact}) {
            if (name.empty()) continue;
            names.insert(names.end(), {std::string(name), anyCase(name, true), anyCase(name, false)});
        }
    }
    // The range also takes in the six characters between "Z" and "a", which are no letters.
    for (char letter = 'A'; letter <= 'z'; ++letter)
        names.emplace_back(1, letter);

    for (const std::string& name : names) {
        const std::string text = name + ": x";
        const HeaderLine line = HeaderLine::From(text);
        size_t matches = 0;
        for (const HeaderName& header : sip_header::kNumbered) {
            // Made from the two names alone, so that its result is the yardstick for the header
            // that carries a number.
            const HeaderName byName{header.full, header.compact};
            EXPECT_EQ(line.Is(header), line.Is(byName)) << name << " as " << header.full;
            matches += line.Is(byName) ? 1 : 0;
        }
        // A name that belonged to two headers could not be told by a single number.
        EXPECT_LE(matches, 1U) << name;
        EXPECT_EQ(line.id == HeaderId::Other, matches == 0) << name;
    }
}

TEST(SipParser, ADisplayNameCannotForgeTheSender) {
    // The real address follows in brackets each time. The third and fourth names hold another
    // address inside quotes, the fourth behind an escaped quote, and the last one has it without
    // quotes.
    for (const char* name : {"", "Eve", R"("sip:boss@x")", R"("\"<sip:boss@x>")", "sip:boss@x"})
        EXPECT_EQ(Parsed(Crlf("MESSAGE sip:ann@x SIP/2.0\nFrom: "s + name + " <sip:eve@x>\n\n")).GetFromUser(), "eve");
}

TEST(SipParser, AnOcsAccountTakesOnlyTheNtlmChallenge) {
    constexpr std::string_view kOffers = "WWW-Authenticate: NTLM realm=\"r\"\nWWW-Authenticate: Kerberos realm=\"r\"";
    // From the same two offers the OCS account gets NTLM and the plain one the second line,
    // Kerberos.
    EXPECT_EQ(WithHeaders(kOffers, Account("ann", "OCS")).Challenge().text, "NTLM realm=\"r\"");
    EXPECT_EQ(WithHeaders(kOffers).Challenge().text, "Kerberos realm=\"r\"");
    EXPECT_EQ(WithHeaders("proxy-authenticate: Digest").Challenge().kind, ChallengeKind::ProxyAuthenticate);
}

TEST(SipParser, TakesTheFirstAlternativeOfAMultipartBody) {
    const SipMessage message =
        Parsed(Crlf("INVITE sip:a SIP/2.0\nContent-Type: multipart/alternative;boundary=\"XX\"\n"
                    "Call-ID: c\nContent-Length: 9\n\n--XX\none\n--XX\ntwo\n--XX--"));
    // This is what stands between the first two occurrences of the boundary XX: CR LF, "one", CR
    // LF and the dashes of the next boundary, 2 + 3 + 2 + 2 = 9 bytes.
    EXPECT_EQ(message.Body(), "\r\none\r\n--");
    EXPECT_EQ(message.CallId(), "c");
}

TEST(SipAccessors, ReadSubscriptionAndRegistrationHeaders) {
    const SipMessage answer = WithHeaders(R"(Expires: 600
Min-Expires: 1800
SIP-ETag: t1
Subscription-State: active;expires=9
Event: presence
Refer-To: <sip:carol@x.org>
Path: <sip:p;lr>
Service-Route: <sip:s;lr>
Authentication-Info: nextnonce="q9x"
Contact: <sip:ann@192.0.2.7:5071;transport=udp>;expires=30
P-Associated-URI: <tel:1>)");
    const ExpiresInfo expires = answer.GetExpiresInfo();
    // The 600 is that of the Expires header, not the 9 of Subscription-State or the 30 of Contact.
    EXPECT_EQ(std::tuple(expires.expires, expires.minExpires, expires.entityTag), std::tuple(600, 1800, "t1"));
    // The state is the whole header line with its name, unlike the other values here.
    EXPECT_EQ(answer.GetSubscriptionInfo().state, "Subscription-State: active;expires=9");
    EXPECT_EQ(answer.GetSubscriptionInfo().contact, "sip:ann@192.0.2.7:5071;transport=udp");
    EXPECT_EQ(answer.GetReferTo(), "carol");

    SipStackConfig config;
    answer.GetRegistrationInfo(config);
    // Read twice on purpose: a repeated registration must replace the identities and routes, not
    // add to them, so one identity is expected below.
    answer.GetRegistrationInfo(config);
    EXPECT_EQ(std::tuple(config.ims.path, config.ims.serviceRoute, config.ims.nextNonce),
              std::tuple("<sip:p;lr>", "<sip:s;lr>", "q9x"));
    EXPECT_EQ(std::tuple(config.registeredHost, config.registeredPort), std::tuple("192.0.2.7", 5071));
    EXPECT_EQ(config.ims.associatedIdentities, std::vector{"<tel:1>"s});
}

// In the manner of RFC 4475: whatever else a message holds, it is still read and can be answered.
TEST(SipParser, SurvivesTorture) {
    const auto repeated = [](std::string_view text) { return Join(std::vector(50'000, std::string(text)), ""); };
    // The s suffix keeps the length of a literal. Without it the text with \0 in it would end at
    // the first one.
    for (const std::string& torture : {
             "To:\n <sip:folded@x>\n\t;tag=1"s,
             "From: \"\0\0\" <sip:\0@\xff>;tag=\0"s,
             "CSeq: 99999999999999999999999 INVITE\nContent-Length: -99999999999999999999\nExpires: 1e999"s,
             "CSeq\nWWW-Authenticate\nVia:\n:\nContact: <>;expires\nv: ;;,,;branch;rport="s,
             "Subject: a\rCall-ID: forged\r\r"s,
             "Content-Type: multipart/alternative;boundary=\""s,
             "Subject: " + repeated("long "),
             "Via: " + repeated("a;branch=b,"),
             repeated("Route: <a;lr>\n") + "x",
         }) {
        // An OCS account signs its answers, so both kinds are run through the same input.
        for (const char* serverKind : {"", "OCS"}) {
            const SipMessage message =
                Parsed(Crlf("OPTIONS sip:a SIP/2.0\nCall-ID: c\n" + torture + "\n\n"), Account("ann", serverKind));
            // The true Call-ID comes first, and the forged one follows a bare CR, which must not
            // begin a header that replaces it.
            EXPECT_EQ(message.CallId(), "c");
            EXPECT_EQ(Parsed(message.BuildEmptyResponse(400)).CallId(), "c");
            EXPECT_EQ(Parsed(message.BuildMinimalResponse(400)).StatusCode(), 400);
            EXPECT_EQ(Parsed(message.BuildAck()).Method(), SipMethod::Ack);
        }
    }
    // A number too large for the type is held at its maximum instead of wrapping around.
    EXPECT_EQ(WithHeaders("CSeq: 99999999999999999999999 INVITE").CSeq(), INT32_MAX);

    const std::string invite = Invite();
    // Cuts the request at every length from 0 up to one short of the whole, so a break in the
    // middle of a name, a value or a CR LF is covered; even the empty text gets a proper status
    // line.
    for (size_t size = 0; size < invite.size(); ++size)
        EXPECT_TRUE(Parsed(invite.substr(0, size)).BuildResponse(400).starts_with("SIP/2.0 400 Bad Request\r\n"));
}

}  // namespace
}  // namespace ilumerio
