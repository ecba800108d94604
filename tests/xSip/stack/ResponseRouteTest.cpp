#include <gtest/gtest.h>

#include "tests/xSip/message/Samples.h"
#include "xSip/stack/core/ResponseRoute.h"

namespace ilumerio::sip_stack {
namespace {

using sample::Crlf;

TEST(ResponseRoute, ARequestThatAsksForTheWayBackGetsItsSource) {
    const Endpoint source = Endpoint::From("192.0.2.7", 5070);
    const std::pair<std::string, std::string> cases[] = {
        {"Via: SIP/2.0/UDP p:5999;branch=z9hG4bK1;rport\nVia: SIP/2.0/UDP c;rport",
         "Via: SIP/2.0/UDP p:5999;branch=z9hG4bK1;rport=5070;received=192.0.2.7\nVia: SIP/2.0/UDP c;rport"},
        {"v: SIP/2.0/UDP p;rport;received=10.0.0.1, SIP/2.0/UDP c",
         "v: SIP/2.0/UDP p;rport=5070;received=10.0.0.1, SIP/2.0/UDP c"},
        {"Via: SIP/2.0/UDP p;rport=9;branch=b", "Via: SIP/2.0/UDP p;rport=9;branch=b"},
        {"Via: SIP/2.0/UDP p;branch=b", "Via: SIP/2.0/UDP p;branch=b"},
    };
    for (const auto& [via, stamped] : cases) {
        const std::string request = Crlf("BYE sip:a SIP/2.0\n" + via + "\nCSeq: 1 BYE\n\n");
        EXPECT_EQ(WithReturnAddress(request, source), Crlf("BYE sip:a SIP/2.0\n" + stamped + "\nCSeq: 1 BYE\n\n"));
    }
    const std::string answer = Crlf("SIP/2.0 200 Ok\nVia: SIP/2.0/UDP p;rport\n\n");
    EXPECT_EQ(WithReturnAddress(answer, source), answer);
}

// The top Via is found wherever the headers put it, under either name in any case, and never past their end.
TEST(ResponseRoute, TheTopViaIsTheFirstViaHeaderLine) {
    const Endpoint source = Endpoint::From("192.0.2.7", 5070);
    const std::pair<std::string, std::string> cases[] = {
        {"Max-Forwards: 70\nVIA : SIP/2.0/UDP p;rport\nVia: SIP/2.0/UDP c;rport",
         "Max-Forwards: 70\nVIA : SIP/2.0/UDP p;rport=5070;received=192.0.2.7\nVia: SIP/2.0/UDP c;rport"},
        {"Viaduct: SIP/2.0/UDP x;rport\n V: SIP/2.0/UDP y;rport\nV:SIP/2.0/UDP p;rport",
         "Viaduct: SIP/2.0/UDP x;rport\n V: SIP/2.0/UDP y;rport\nV:SIP/2.0/UDP p;rport=5070;received=192.0.2.7"},
        {"From: <sip:a>\n\nVia: SIP/2.0/UDP p;rport", "From: <sip:a>\n\nVia: SIP/2.0/UDP p;rport"},
        // A header before it that holds the Via's very text is left alone.
        {"Subject: Via: SIP/2.0/UDP p;rport\nVia: SIP/2.0/UDP p;rport",
         "Subject: Via: SIP/2.0/UDP p;rport\nVia: SIP/2.0/UDP p;rport=5070;received=192.0.2.7"},
        {"From: <sip:a>", "From: <sip:a>"},
    };
    for (const auto& [headers, stamped] : cases) {
        EXPECT_EQ(WithReturnAddress(Crlf("BYE sip:a SIP/2.0\n" + headers + "\n\n"), source),
                  Crlf("BYE sip:a SIP/2.0\n" + stamped + "\n\n"))
            << headers;
    }
    // Without CRs, and with the Via as the last line of a message that has no blank line.
    EXPECT_EQ(WithReturnAddress("BYE sip:a SIP/2.0\nVia: SIP/2.0/UDP p;rport", source),
              "BYE sip:a SIP/2.0\nVia: SIP/2.0/UDP p;rport=5070;received=192.0.2.7");
    EXPECT_EQ(AnswerPort(Crlf("SIP/2.0 200 Ok\nCSeq: 1 BYE\nv: SIP/2.0/UDP p:5999, SIP/2.0/UDP c:7\n\n")), 5999);
    EXPECT_EQ(AnswerPort("SIP/2.0 200 Ok\nCSeq: 1 BYE\n\nVia: SIP/2.0/UDP p:5999\n"), 5060);
}

// The header forms that a standard peer may send (blanks around the colon and the semicolons, several values on one
// line, a value folded onto the next), and lines before the Via that only look like one.
TEST(ResponseRoute, TheTopViaIsReadInEveryHeaderForm) {
    const Endpoint source = Endpoint::From("192.0.2.7", 5070);
    const std::pair<std::string, std::string> cases[] = {
        {"v :\tSIP/2.0/UDP p;rport", "v :\tSIP/2.0/UDP p;rport=5070;received=192.0.2.7"},
        {"Via: SIP/2.0/UDP p ; rport , SIP/2.0/UDP c;rport",
         "Via: SIP/2.0/UDP p ;rport=5070;received=192.0.2.7, SIP/2.0/UDP c;rport"},
        {"Via: SIP/2.0/UDP p;rport,\n SIP/2.0/UDP c;rport",
         "Via: SIP/2.0/UDP p;rport=5070;received=192.0.2.7,\n SIP/2.0/UDP c;rport"},
        {"X-Via: SIP/2.0/UDP x;rport\nVias: SIP/2.0/UDP y;rport\nVia: SIP/2.0/UDP p;rport",
         "X-Via: SIP/2.0/UDP x;rport\nVias: SIP/2.0/UDP y;rport\nVia: SIP/2.0/UDP p;rport=5070;received=192.0.2.7"},
        // A stray CR inside a line does not let a header that quotes the Via take its stamp either.
        {"Subject: Via: SIP/2.0/UDP p;rport\nX-A: a\rb\nVia: SIP/2.0/UDP p;rport",
         "Subject: Via: SIP/2.0/UDP p;rport\nX-A: a\rb\nVia: SIP/2.0/UDP p;rport=5070;received=192.0.2.7"},
    };
    for (const auto& [headers, stamped] : cases) {
        EXPECT_EQ(
            WithReturnAddress(Crlf("INVITE sip:a SIP/2.0\n" + headers + "\nCSeq: 1 INVITE\n\nVia: b;rport\n"), source),
            Crlf("INVITE sip:a SIP/2.0\n" + stamped + "\nCSeq: 1 INVITE\n\nVia: b;rport\n"))
            << headers;
    }
    EXPECT_EQ(AnswerPort(Crlf("SIP/2.0 200 Ok\nVia: SIP/2.0/UDP p:5999 ,\n SIP/2.0/UDP c:7\n\n")), 5999);
}

TEST(ResponseRoute, AnAnswerGoesToTheRportThenTheSentByPort) {
    const std::pair<std::string, uint16_t> cases[] = {
        {"Via: SIP/2.0/UDP p:5999;branch=b;rport=5070;received=192.0.2.7\nVia: SIP/2.0/UDP c:7", 5070},
        {"Via: SIP/2.0/UDP p:5999 ;branch=b\nVia: SIP/2.0/UDP c:7", 5999},
        {"v: SIP/2.0/UDP p;branch=b, SIP/2.0/UDP c:7", 5060},
        {"Via: SIP/2.0/UDP [::1]:5080;branch=b", 5080},
    };
    for (const auto& [via, port] : cases)
        EXPECT_EQ(AnswerPort(Crlf("SIP/2.0 200 Ok\n" + via + "\n\n")), port) << via;
    EXPECT_EQ(AnswerPort(Crlf("BYE sip:a SIP/2.0\nVia: SIP/2.0/UDP p:5999\n\n")), 0);
}

// The stack sends an answer that it built to the port that its request's parse found, without reading the answer
// again: the two must agree for every form of the top Via, and whatever lines the answer puts before it. Without a Via
// the answer's text is read, as before.
TEST(ResponseRoute, AnAnswerKnowsItsPortFromItsRequest) {
    const std::string vias[] = {
        "Via: SIP/2.0/UDP p:5999;branch=b;rport=5070;received=192.0.2.7\nVia: SIP/2.0/UDP c:7",
        "Via: SIP/2.0/UDP p:5999 ;branch=b\nVia: SIP/2.0/UDP c:7",
        "v: SIP/2.0/UDP p;branch=b, SIP/2.0/UDP c:7;rport=9",
        "Via: SIP/2.0/UDP [::1]:5080;branch=b",
        "VIA :\tSIP/2.0/UDP p:5999 ; rport = 6000 ,\n SIP/2.0/UDP c:7",
        "Via: SIP/2.0/UDP p:5999;x=\"a,b\";rport=6000",
        "Via: SIP/2.0/UDP p:5999;rport;branch=b",
        "Via: SIP/2.0/UDP p:99999",
        "Via:",
        "",
    };
    SipStackConfig provider = sample::Account();
    provider.dialoutActive = true;
    for (const std::string& via : vias) {
        const SipMessage request = sample::Parsed(
            Crlf("INVITE sip:a SIP/2.0\nRecord-Route: <sip:p;lr>\n" + via + "\nCSeq: 1 INVITE\n\n"), provider);
        const DialogInfo parties = request.GetDialogInfo();
        SipMessage trying(provider), ok(provider), refusal(provider);
        trying.BuildTrying(request, parties);
        ok.BuildOkWithOffer(request, parties, sample::AudioCall(), {}, 200);
        refusal.BuildTemporarilyUnavailable(request, parties, "P-Collaboration: yes\r\n");
        for (const SipMessage* answer : {&trying, &ok, &refusal})
            EXPECT_EQ(answer->AnswerPort(), via.empty() ? 0 : AnswerPort(answer->Text())) << via << "\n"
                                                                                          << answer->Text();
    }
    // An answer to a peer goes by the peer's route instead.
    const SipMessage request = sample::Parsed(Crlf("BYE sip:a SIP/2.0\nVia: SIP/2.0/UDP p:5999\n\n"));
    SipMessage trying(sample::Account());
    trying.BuildTrying(request, request.GetDialogInfo());
    EXPECT_EQ(trying.AnswerPort(), 0);
}

}  // namespace
}  // namespace ilumerio::sip_stack
