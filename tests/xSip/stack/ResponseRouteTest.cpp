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

}  // namespace
}  // namespace ilumerio::sip_stack
