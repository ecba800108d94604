/*
 * Hands 200 answers to REGISTER to the parser and checks which expiry GrantedExpiry reports for
 * one contact address among several bindings.
 */
#include <gtest/gtest.h>

#include "tests/xSip/message/Samples.h"

namespace ilumerio {
namespace {

using namespace sample;
using namespace std::string_literals;

// RFC 3261 10.3 step 8: a registrar's 200 lists every binding of the address, each with its own expiry.
TEST(SipBindings, OurExpiryIsThatOfOurOwnContact) {
    // A missing port counts as 5060, and a URI parameter doesn't prevent a match. Row six has no
    // binding of ours and takes 300 from Expires, not the 9 of the other contact; the last row has
    // neither, as port 5061 makes a different address.
    const struct {
        const char* headers;
        const char* expiry;
    } cases[] = {
        {"Contact: <sip:ann@10.0.0.7:5072>;expires=3000, <sip:ann@10.0.0.1:5060>;expires=120", "120"},
        {"Contact: <sip:ann@10.0.0.1:5060;transport=udp>;q=0.5;EXPIRES = 90\nContact: <sip:ann@10.0.0.7>;expires=9",
         "90"},
        {"Contact: \"Ann, at home\" <sip:ann@10.0.0.7>;expires=9,\"x;expires=1\" <sip:ann@10.0.0.1>;expires=80", "80"},
        {"m: sip:ann@10.0.0.1;expires=70", "70"},
        {"Contact: <sip:ann@10.0.0.1:5060>;q=1\nExpires: 300", "300"},
        {"Contact: <sip:ann@10.0.0.7>;expires=9\nExpires: 300", "300"},
        {"Contact: <sip:ann@10.0.0.1:5061>;expires=9", ""},
    };
    for (const auto& c : cases) {
        const SipMessage answer = Parsed(Crlf("SIP/2.0 200 OK\nCSeq: 2 REGISTER\n"s + c.headers + "\n\n"));
        EXPECT_EQ(answer.GrantedExpiry("sip:ann@10.0.0.1:5060"), c.expiry) << c.headers;
    }
}

}  // namespace
}  // namespace ilumerio
