/*
 * Checks that MaskSecrets stars out keys in tags, headers and crypto lines, and leaves the text
 * around them as it was.
 */
#include "network/MaskSecrets.h"

#include <gtest/gtest.h>

namespace ilumerio {
namespace {

TEST(MaskSecrets, HidesEveryKindOfKeyAndNothingElse) {
    // A hidden character gives one star and spaces stay, so "cut sh" becomes "*** **"; an unclosed
    // tag hides the rest, and an inline key ends at "|".
    const std::pair<const char*, const char*> cases[] = {
        {"<encr>abc</encr>\r\n<nat>0</nat><p2p:encr>de</p2p:encr> x",
         "<encr>***</encr>\r\n<nat>0</nat><p2p:encr>**</p2p:encr> x"},
        {"<encr>cut sh", "<encr>*** **"},
        {"p-ENCRYPTION: key=AB\r\nTo: b\r\n", "p-ENCRYPTION: ******\r\nTo: b\r\n"},
        {"Proxy-Authorization: Digest x=1\r\nTo: b", "Proxy-Authorization: ****** ***\r\nTo: b"},
        {"a=crypto:1 S inline:ab+/|2^20\r\na=crypto:2 S inline:cd",
         "a=crypto:1 S inline:****|2^20\r\na=crypto:2 S inline:**"},
    };
    for (const auto& [message, masked] : cases)
        EXPECT_EQ(MaskSecrets(message), masked);
}

}  // namespace
}  // namespace ilumerio
