// The messages of RFC 4475 that a user agent meets, each read or refused as the RFC says. Those that only a registrar
// or a proxy acts on (regbadct, unksm2, regaut01, cparam01, cparam02, regescrt) are left out. Where the RFC allows
// either a refusal or a liberal reading (baddate, badaspec, baddn), we read.

#include <gmock/gmock.h>

#include <functional>

#include "tests/xSip/message/Rfc4475.h"
#include "tests/xSip/message/Samples.h"
#include "xSip/message/HeaderLines.h"

namespace ilumerio {
namespace {

using namespace sample;
using namespace std::string_literals;
using testing::HasSubstr;
using testing::StartsWith;

/// What becomes of a message: it is served, refused with this status, or dropped unanswered.
constexpr int kServed = 0;
// Negative, so that it cannot meet a SIP status and `verdict <= 0` covers both outcomes without a
// refusal.
constexpr int kDropped = -1;

// A response is either readable or dropped, as a response is never answered. For a request, no
// refusal means served, and a refusal with code 0 means that no answer may be sent.
int Verdict(const SipMessage& message) {
    if (!message.IsRequest()) return message.IsReadableResponse() ? kServed : kDropped;
    const std::optional<Refusal> refusal = message.CheckRequest(RequestRules::Standard);
    return !refusal ? kServed : refusal->code == 0 ? kDropped : refusal->code;
}

// The empty list is handled first so that it counts as 0. The count goes by commas alone, so it
// suits lists whose values hold none, such as the Vias here.
size_t Entries(std::string_view list) {
    return list.empty() ? 0 : Split(list, ',').size();
}

// A positive `verdict` is the SIP status expected in the refusal. `check` looks at the parsed
// fields and does nothing unless a case sets it; it also runs for refused messages, as much of
// them can still be read.
struct Torture {
    std::string name;
    int verdict;
    std::function<void(const SipMessage&)> check = [](const SipMessage&) {};
};

TEST(Rfc4475, EveryMessageIsReadOrRefusedAsTheRfcSays) {
    const Torture tortures[] = {
        // Valid messages.
        {"wsinv", kServed,
         [](const SipMessage& m) {
             EXPECT_EQ(std::tuple(m.Method(), m.CSeq(), m.CallId()),
                       std::tuple(SipMethod::Invite, 9, "wsinv.ndaksdj@192.0.2.1"));
             EXPECT_EQ(std::tuple(m.FromTag(), m.ToTag(), m.ToUser(), m.GetFromUser()),
                       std::tuple("98asjd8", "1918181833n", "vivekg", "jdrosen"));
             // Several Vias come back as one list, top one first, joined by a comma and a space,
             // and with the spacing inside each value evened out.
             EXPECT_EQ(m.ViaList(),
                       "SIP/2.0/UDP 192.0.2.2;branch=390skdjuw, SIP/2.0/TCP spindle.example.com;branch=z9hG4bK9ikj8, "
                       "SIP/2.0/UDP 192.168.255.111;branch=z9hG4bK30239");
             // Parameters that are not known are kept, with or without a value, since a route has
             // to be sent back as it came.
             EXPECT_EQ(m.RouteSet(), "<sip:services.example.com;lr;unknownwith=value;unknown-no-value>");
             EXPECT_EQ(std::tuple(m.Contact(), m.GetMaxForwards(), m.ContentType()),
                       std::tuple("sip:jdrosen@example.com", 68, "application/sdp"));
             // The parameters of a contact are handed over raw, with their spaces and the leading
             // semicolon.
             EXPECT_EQ(m.GetContacts().at(0).parameters, "; newparam = newvalue ; secondparam ; q = 0.33");
             // The sample reaches the parser with CRLF, but Body gives its lines with LF alone, so
             // expectations on bodies must be written that way.
             EXPECT_THAT(m.Body(), StartsWith("v=0\no=mhandley"));
             EXPECT_THAT(m.Body(), HasSubstr("a=rtpmap:31 LPC\n"));
         }},
        {"intmeth", sip_status::kNotImplemented,
         [](const SipMessage& m) {
             // An unknown method reads as None, but CSeq, branch and Call-ID are still needed,
             // because the 501 is built from them.
             EXPECT_EQ(std::tuple(m.Method(), m.CSeq(), m.Branch()),
                       std::tuple(SipMethod::None, 139122385, "z9hG4bK-.!%66*_+`'~"));
             // Quotes, brackets and angle brackets are plain characters in a Call-ID. Treating
             // them as delimiters would cut it short, and the refusal would no longer match the
             // request.
             EXPECT_EQ(m.CallId(), "intmeth.word%ZK-!.*_+'@word`~)(><:\\/\"][?}{");
             EXPECT_EQ(std::tuple(m.FromTag(), m.GetFromUser(), m.ToTag()),
                       std::tuple("_token~1'+`*%!-.", "mundane", ""));
             // The user part runs up to the @, so the semicolon, question mark and comma in it
             // must not be taken for the start of parameters, headers or a next value.
             EXPECT_EQ(m.ToUser(), "1_unusual.URI~(to-be!sure)&isn't+it$/crazy?,/;;*");
         }},
        {"esc01", kServed,
         [](const SipMessage& m) {
             EXPECT_EQ(std::tuple(m.CallId(), m.ContentType(), m.FromTag()),
                       std::tuple("esc01.239409asdfakjkn23onasd0-3234", "application/sdp", "938"));
             // Escapes stay as they were written. Decoding would change the address, and doing it
             // twice even more so: %25%34%31 becomes %41, and that becomes A.
             EXPECT_EQ(m.Contact(), "sip:cal%6Cer@host5.example.net;%6C%72;n%61me=v%61lue%25%34%31");
         }},
        {"escnull", kServed,
         [](const SipMessage& m) {
             EXPECT_EQ(m.Method(), SipMethod::Register);
             EXPECT_EQ(m.GetContacts().size(), 2u);
         }},
        {"esc02", sip_status::kNotImplemented, [](const SipMessage& m) { EXPECT_EQ(m.GetContacts().size(), 2u); }},
        {"lwsdisp", kServed,
         [](const SipMessage& m) { EXPECT_EQ(std::tuple(m.GetFromUser(), m.FromTag()), std::tuple("caller", "323")); }},
        {"longreq", kServed,
         [](const SipMessage& m) {
             EXPECT_EQ(Entries(m.ViaList()), 33u);
             // A tag of 2 + 90 + 1 = 93 characters must come through uncut.
             EXPECT_EQ(m.FromTag(), "12" + std::string(90, '9') + "8");
             EXPECT_THAT(m.CallId(), StartsWith("longreq.onereally"));
             EXPECT_THAT(m.Body(), HasSubstr("m=video 3227"));
         }},
        {"dblreq", kServed,
         [](const SipMessage& m) {
             // What follows the end of the first request must not leak into its body.
             EXPECT_EQ(std::tuple(m.Method(), m.ToUser(), m.Body()), std::tuple(SipMethod::Register, "j.user", ""));
         }},
        {"semiuri", kServed, [](const SipMessage& m) { EXPECT_EQ(m.GetValues(sip_header::kAccept).size(), 6u); }},
        {"transports", kServed, [](const SipMessage& m) { EXPECT_EQ(Entries(m.ViaList()), 5u); }},
        {"mpart01", kServed,
         [](const SipMessage& m) {
             // A multipart body is not taken apart here: the boundary stays in the content type,
             // and the parts stay together in Body.
             EXPECT_EQ(m.ContentType(), "multipart/mixed;boundary=7a9cbec02ceef655");
             EXPECT_THAT(m.Body(), HasSubstr("\nHello\n"));
         }},
        {"unreason", kServed, [](const SipMessage& m) { EXPECT_EQ(m.StatusCode(), 200); }},
        {"noreason", kServed, [](const SipMessage& m) { EXPECT_EQ(m.StatusCode(), 100); }},
        // Invalid messages.
        {"badinv01", sip_status::kBadRequest},
        {"clerr", sip_status::kBadRequest},
        {"ncl", sip_status::kBadRequest},
        {"scalar02", sip_status::kBadRequest},
        {"scalarlg", kDropped},
        {"quotbal", sip_status::kBadRequest},
        {"ltgtruri", sip_status::kBadRequest},
        {"lwsruri", sip_status::kBadRequest},
        {"lwsstart", sip_status::kBadRequest},
        {"trws", sip_status::kBadRequest},
        {"escruri", sip_status::kBadRequest},
        {"baddate", kServed},
        {"badaspec", kServed, [](const SipMessage& m) { EXPECT_EQ(m.ToUser(), "t.watson"); }},
        {"baddn", kServed,
         [](const SipMessage& m) {
             // The comma in the unquoted display name does not split the value in two, as it would
             // in a list header. The tag is not part of `from`; it is read separately through
             // FromTag.
             EXPECT_EQ(m.GetDialogInfo().from, "Bell, Alexander <sip:a.g.bell@example.com>");
             EXPECT_EQ(std::tuple(m.GetFromUser(), m.FromTag(), m.ToUser()), std::tuple("a.g.bell", "43", "t.watson"));
         }},
        {"badvers", sip_status::kVersionNotSupported},
        {"mismatch01", sip_status::kBadRequest},
        {"mismatch02", sip_status::kNotImplemented},
        {"bigcode", kDropped},
        // Transaction and application layers.
        {"badbranch", kServed, [](const SipMessage& m) { EXPECT_EQ(m.Branch(), "z9hG4bK"); }},
        {"insuf", sip_status::kBadRequest},
        {"unkscm", sip_status::kUnsupportedUriScheme},
        {"novelsc", sip_status::kUnsupportedUriScheme},
        {"bext01", sip_status::kBadExtension,
         [](const SipMessage& m) {
             // The extra lines name the extension that was asked for and end in CRLF, so they form
             // complete header lines of the refusal.
             EXPECT_EQ(m.CheckRequest(RequestRules::Standard)->headerLines, "Unsupported: nothingpeopleknowabout\r\n");
         }},
        // What its body is and what it accepts are for the call to judge, as the calls' own tests show.
        {"invut", kServed},
        {"sdp01", kServed},
        {"multi01", sip_status::kBadRequest},
        {"mcl01", sip_status::kBadRequest},
        {"bcast", kServed, [](const SipMessage& m) { EXPECT_EQ(Entries(m.ViaList()), 2u); }},
        {"zeromf", kServed, [](const SipMessage& m) { EXPECT_EQ(m.GetMaxForwards(), 0); }},
        // Backward compatibility.
        {"inv2543", kServed,
         [](const SipMessage& m) {
             // An older request may lack the tag and the branch. They read as empty and are no
             // reason to refuse it.
             EXPECT_EQ(std::tuple(m.FromTag(), m.Branch(), m.RouteSet()), std::tuple("", "", ""));
             EXPECT_THAT(m.Body(), HasSubstr("m=audio 49217 RTP/AVP 0\n"));
         }},
    };
    for (const Torture& torture : tortures) {
        SCOPED_TRACE(torture.name);
        const std::string text = Rfc4475Message(torture.name);
        // Rfc4475Message gives an empty text for a sample it cannot read. Stopping here keeps a
        // wrong name or folder from passing as a message that is dropped.
        ASSERT_FALSE(text.empty());
        const SipMessage message = Parsed(text);
        EXPECT_EQ(Verdict(message), torture.verdict);
        torture.check(message);
        // Served and dropped messages have no refusal to build, so the rest is for positive
        // verdicts.
        if (torture.verdict <= 0) continue;

        // The refusal identifies the request, and gives its To a tag, where it has one that can be read.
        const SipMessage refusal = Parsed(message.BuildRefusal(*message.CheckRequest(RequestRules::Standard)));
        // The refusal is parsed like a response from the network. Call-ID and branch must equal
        // those of the request, even a malformed one, or its sender could not tell which request
        // was refused.
        EXPECT_EQ(std::tuple(refusal.StatusCode(), refusal.CallId(), refusal.Branch()),
                  std::tuple(torture.verdict, message.CallId(), message.Branch()));
        // Both sides have to be empty or both filled: a readable To gets a tag, while for an
        // unreadable one there is nothing to put a tag on.
        EXPECT_EQ(refusal.ToTag().empty(), message.ToUser().empty());
    }
}

// Between our own peers nothing changes: whatever one of us sends to another passes the checks of the side that
// receives it. (Only an "OCS" server is sent a Require, in its batch SUBSCRIBE.)
TEST(Rfc4475, NoneOfOurOwnRequestsIsRefused) {
    // One entry for each way of building a request, many with empty optional arguments to exercise
    // the shortest form. A new Build method is covered once it has an entry here.
    const std::function<void(SipMessage&)> builds[] = {
        [](SipMessage& m) { m.BuildRegister({}, ""); },
        [](SipMessage& m) { m.BuildUnregister({}, "c"); },
        [](SipMessage& m) {
            m.BuildMessage({"bob", "text/plain", "hi"});
        },
        [](SipMessage& m) { m.BuildPublish(true, {}, ""); },
        [](SipMessage& m) { m.BuildDialogSubscribe("ext", {}, ""); },
        [](SipMessage& m) {
            m.BuildSubscribe({"bob", 900, "presence"}, {});
        },
        [](SipMessage& m) { m.BuildOptions("bob", "signedout"); },
        [](SipMessage& m) { m.BuildKeepAliveOptions("bob"); },
        [](SipMessage& m) { m.BuildInfo("bob", "P-Subscription: deleted;id=ann\r\n"); },
        [](SipMessage& m) { m.BuildP2PInfo("bob", "P-P2P: action=Accept\r\n", "<a/>", 3); },
        [](SipMessage& m) { m.BuildInvite(AudioCall(), {}, {}, "", ""); },
        [](SipMessage& m) { m.BuildReInviteWithoutVideo(AudioCall(), Dialog(), {}); },
        [](SipMessage& m) { m.BuildHoldReInvite(AudioCall(), Dialog(), {}); },
        [](SipMessage& m) { m.BuildResumeReInvite(AudioCall(), Dialog(), {}); },
        [](SipMessage& m) { m.BuildUpdate(AudioCall(), {}, Dialog(), {}, "Handoff"); },
        [](SipMessage& m) { m.BuildBye("bob", Dialog(), true); },
        [](SipMessage& m) { m.BuildBye("bob", Dialog(), false); },
        [](SipMessage& m) { m.BuildRefer("bob", "carol", Dialog()); },
        [](SipMessage& m) { m.BuildReferNotify("bob", Dialog(), 200); },
    };
    // The server kind shapes what is written, so each request is built for each kind. `serverKind`
    // is a plain pointer; the comparison with "OCS"s below goes through std::string and so
    // compares characters, not addresses.
    for (const char* serverKind : {"", "IMS", "VCS", "OCS"}) {
        for (const auto& build : builds) {
            // A new message for each build, so that nothing left over from an earlier one can fill
            // in a header that this one forgets.
            SipMessage request(Account("ann", serverKind));
            build(request);
            // The text is parsed again, so the checks see what a receiver would and not the state
            // of the builder.
            const SipMessage received = Parsed(request.Text());
            // Only the plain forms go to a standard server.
            const RequestRules rules = serverKind == "OCS"s ? RequestRules::Ours : RequestRules::Standard;
            EXPECT_FALSE(received.CheckRequest(rules)) << request.Text();
            // The rest concerns INVITE alone: a CANCEL is built from the INVITE it cancels, so it
            // can be tried just where there is one.
            if (received.Method() != SipMethod::Invite) continue;
            SipMessage cancel(Account("ann", serverKind));
            cancel.BuildCancel(AudioCall(), received);
            // The CANCEL is held to the same rules as its INVITE, because it goes to the same
            // server.
            EXPECT_FALSE(Parsed(cancel.Text()).CheckRequest(rules)) << cancel.Text();
        }
    }
    const SipMessage invite = Parsed(Invite());
    // Follows a whole exchange: a 487 is built for the INVITE and parsed, an ACK is built from
    // that response, and the ACK must pass the check as a request.
    EXPECT_FALSE(Parsed(Parsed(invite.BuildResponse(487)).BuildAck()).CheckRequest(RequestRules::Standard));

    // What an "OCS" server sends in answer to its own extensions.
    const SipMessage notify = Parsed(Crlf(R"(BENOTIFY sip:ann@10.0.0.5:5062 SIP/2.0
Via: SIP/2.0/TLS 10.0.0.1:5061;branch=z9hG4bK1
From: <sip:ann@x.org>;tag=1
To: <sip:ann@x.org>;tag=2;epid=e1
Call-ID: c
CSeq: 3 BENOTIFY
Require: eventlist
Content-Length: 0

)"));
    // Our own rules take both the BENOTIFY method and the required "eventlist" extension.
    EXPECT_FALSE(notify.CheckRequest(RequestRules::Ours));
    // Under the standard rules the same text is refused for its method with 501. The unknown
    // extension would call for a 420, as in bext01, but the method is judged first.
    EXPECT_EQ(notify.CheckRequest(RequestRules::Standard)->code, sip_status::kNotImplemented);
}

// The responses are checked the other way round from the requests: a peer drops what it cannot
// read, so each of them has to pass IsReadableResponse once it is parsed.
TEST(Rfc4475, NoneOfOurOwnResponsesIsDropped) {
    const SipMessage invite = Parsed(Invite());
    // The lambdas below hold `invite` and `parties` by reference, so both must be declared before
    // `builds` and live as long as it does.
    const DialogInfo parties = invite.GetDialogInfo();
    const std::function<void(SipMessage&)> builds[] = {
        [&](SipMessage& m) { m.BuildTrying(invite, parties); },
        [&](SipMessage& m) { m.BuildRinging(invite, parties); },
        [&](SipMessage& m) { m.BuildSessionProgress(invite, parties, AudioCall(), {}); },
        [&](SipMessage& m) { m.BuildInviteOk(invite, parties, AudioCall()); },
        [&](SipMessage& m) { m.BuildReInviteOk(invite, parties, AudioCall(), MediaDirection::ReceiveOnly); },
        [&](SipMessage& m) { m.BuildRedirect(invite, parties, "carol"); },
        [&](SipMessage& m) { m.BuildUnsupportedMediaType(invite, parties); },
        [&](SipMessage& m) { m.BuildTemporarilyUnavailable(invite, parties, ""); },
        [&](SipMessage& m) { m.BuildRequestTerminated(invite, parties); },
    };
    for (const char* serverKind : {"", "OCS"}) {
        for (const auto& build : builds) {
            // The response is a new message that takes what it repeats from the INVITE passed in,
            // just as a call answers with its own account.
            SipMessage response(Account("ann", serverKind));
            build(response);
            EXPECT_TRUE(Parsed(response.Text()).IsReadableResponse()) << response.Text();
        }
    }
    // These four return the finished text directly from the request instead of filling a second
    // message, so they are parsed without a builder. The last one passes a refusal with a bare
    // status and no extra header lines.
    for (const std::string& text : {invite.BuildResponse(200), invite.BuildEmptyResponse(481),
                                    invite.BuildMinimalResponse(489), invite.BuildRefusal({488})})
        EXPECT_TRUE(Parsed(text).IsReadableResponse()) << text;
}

TEST(RequestChecks, FiveHeadersAreNeededAndAllButViaAtMostOnce) {
    // The order counts: the first five are the required headers, which the test `i < 5` relies on,
    // and Via must stay at index 0 as the one that may be repeated.
    const std::string lines[] = {"Via: SIP/2.0/UDP a;branch=z9hG4bK1",
                                 "From: <sip:ann@x.org>;tag=1",
                                 "To: <sip:bob@x.org>",
                                 "Call-ID: c",
                                 "CSeq: 1 OPTIONS",
                                 "Max-Forwards: 70",
                                 "Content-Type: text/plain",
                                 "Content-Length: 0"};
    // The request with the header at `changed` written `copies` times.
    const auto verdict = [&](size_t changed, int copies) {
        // Starts from the request line each time, so one call never sees the headers of another.
        std::string text = "OPTIONS sip:bob@x.org SIP/2.0\n";
        for (size_t i = 0; i < std::size(lines); ++i) {
            // The changed header is written `copies` times and the others once; with 0 copies the
            // loop body does not run and the header is missing.
            for (int copy = 0; copy < (i == changed ? copies : 1); ++copy)
                text += lines[i] + "\n";
        }
        // The added line break makes the blank line that ends the headers; the body is empty,
        // which agrees with Content-Length: 0.
        return Verdict(Parsed(Crlf(text + "\n")));
    };
    for (size_t i = 0; i < std::size(lines); ++i) {
        SCOPED_TRACE(lines[i]);
        // With one copy of each the request is complete, so a failure in the next two lines is
        // down to the changed header.
        EXPECT_EQ(verdict(i, 1), kServed);
        // Call-ID at index 3 is needed, so leaving it out gives 400. Max-Forwards at index 5 is
        // not, so the request is still served.
        EXPECT_EQ(verdict(i, 0), i < 5 ? sip_status::kBadRequest : kServed);
        // Even an identical second copy is refused: two lines of "Content-Length: 0" give 400,
        // while a second Via is normal, as each hop adds one.
        EXPECT_EQ(verdict(i, 2), i == 0 ? kServed : sip_status::kBadRequest);
    }
}

TEST(RequestChecks, EveryValueOfViaFromToAndContactMustBeAnAddress) {
    // Spaces around the slashes of a Via and separators inside quotes are fine. Refused are empty
    // parameters and values (";;", a closing ";", ",,"), an empty address, a Via without a host or
    // with another protocol name, and a space inside a parameter. Later values are checked like
    // the first. The star is accepted as a Contact although it is no address.
    const std::pair<std::string_view, int> cases[] = {
        {"Via: SIP / 2.0 / UDP a ; branch=z9hG4bK1", kServed},
        {"Via: SIP/2.0/UDP a;branch=z9hG4bK1, SIP/2.0/UDP b;;x", sip_status::kBadRequest},
        {"v: SIP/2.0/UDP a;branch=z9hG4bK1,,", sip_status::kBadRequest},
        {"Via: SIP/2.0/UDP;branch=z9hG4bK1", sip_status::kBadRequest},
        {"Via: XIP/2.0/UDP a;branch=z9hG4bK1", sip_status::kBadRequest},
        {"From: <sip:ann@x.org>;tag=1;", sip_status::kBadRequest},
        {"f: <>;tag=1", sip_status::kBadRequest},
        {"To: \"b;c\" <sip:bob@x.org;lr>;x=\"y;z\"", kServed},
        {"t: sip:bob@x.org;a b", sip_status::kBadRequest},
        {"Contact: *", kServed},
        {"Contact: <sip:a@b>;expires=5, sip:c@d", kServed},
        {"m: <sip:a@b>, sip:c@d;;", sip_status::kBadRequest},
        {"Contact: <sip:a@b>,,", sip_status::kBadRequest},
    };
    // Each case gets a request that is valid without it, so the verdict depends on the one line
    // under test.
    for (const auto& [line, verdict] : cases) {
        std::string text =
            "OPTIONS sip:bob@x.org SIP/2.0\nVia: SIP/2.0/UDP a;branch=z9hG4bK0\n"
            "From: <sip:ann@x.org>;tag=1\nTo: <sip:bob@x.org>\nCall-ID: c\nCSeq: 1 OPTIONS\n";
        // The line takes the place of the header's usual one, or comes after them.
        const size_t colon = line.find(':');
        // The short names f and t are turned into the long ones so that the usual line can be
        // found. For v and m that is not needed: a second Via is allowed, and the request has no
        // Contact to replace.
        const std::string name(line.substr(0, colon));
        const std::string usual = name == "f" ? "From" : name == "t" ? "To" : name;
        // Two From or To lines would be refused for the repeat, whatever the new line says, so the
        // usual one goes first. `at` is the line break before it; erasing from at + 1 up to and
        // including the next line break removes exactly that line. If it starts after position 10
        // and its break is at 20, 10 characters go, 11 to 20. A Via stays, as it may be repeated.
        if (const size_t at = text.find("\n" + usual + ": "); at != std::string::npos && usual != "Via")
            text.erase(at + 1, text.find('\n', at + 1) - at);
        text += std::string(line) + "\n";
        EXPECT_EQ(Verdict(Parsed(Crlf(text + "\n"))), verdict) << line;
    }
}

TEST(Rfc4475, TheChecksTakeAnyText) {
    const std::string invite = Rfc4475Message("wsinv");
    // Cuts the message at each length from 0 to one byte short of the whole, so that it ends once
    // inside each header name, value, quote and fold.
    for (size_t size = 0; size < invite.size(); ++size) {
        const SipMessage message = Parsed(invite.substr(0, size));
        // No verdict is expected, as it changes with the cut. What counts is that checking, and
        // answering what was refused, copes with headers that are missing or half there.
        if (const std::optional<Refusal> refusal = message.CheckRequest(RequestRules::Standard))
            message.BuildRefusal(*refusal);
        // Called for its own sake, result unused: it must cope with a text that is not a response.
        message.IsReadableResponse();
    }
    // What is no request gets no answer.
    for (const char* text : {"", "x", " ", "hello there", "SIP/2.0 2 x"}) {
        // A refusal is returned, but with code 0, the mark for sending nothing. The last text
        // starts like a response but its status has a single digit, so it is neither a request nor
        // a readable response.
        EXPECT_EQ(Parsed(text).CheckRequest(RequestRules::Standard)->code, 0) << text;
        EXPECT_FALSE(Parsed(text).IsReadableResponse()) << text;
    }
}

}  // namespace
}  // namespace ilumerio
