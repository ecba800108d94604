#include <gtest/gtest.h>

#include "xSip/stack/UserAgent.h"

namespace ilumerio::sip_stack {
namespace {

constexpr auto kKey = "WVNaRUZ4dGVzdGtleXRlc3RrZXl0ZXN0a2V5dGVz";
const std::string kOffer = std::string("v=0\r\no=- 1 1 IN IP4 192.0.2.7\r\ns=-\r\nc=IN IP4 192.0.2.7\r\nt=0 0\r\n") +
                           "m=audio 4000 RTP/SAVP 0\r\na=rtpmap:0 PCMU/8000\r\n" +
                           "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:" + kKey + "|2^20\r\n";

/// The screen's reading of a dial-out offer holds the far end's key: its call takes it in the INVITE's turn, and one
/// that no call took is gone when the turn ends. The account changes after each reading only to tell which reading a
/// call got: the screen's, made with the codecs that it had, or one of its own.
TEST(ScreenedOffer, IsTakenInItsTurnAndGoneAfterIt) {
    UserAgent agent;
    const auto screen = [&](UserAgent::Locked& locked) {
        locked->core.dialoutConfig.audioCodecs = "PCMU";
        EXPECT_TRUE(locked->calls.ScreenOffer(kOffer));
        locked->core.dialoutConfig.audioCodecs = "PCMA";
    };
    const auto arrive = [&](UserAgent::Locked& locked) {
        bool usable = false;
        const Call call = locked->calls.NewIncomingCall("far", true, kOffer, usable);
        return usable ? call.audio.RemoteCrypto.Key : "";
    };
    {
        UserAgent::Locked locked = agent.Lock();
        screen(locked);
        EXPECT_EQ(arrive(locked), kKey) << "the call read the offer again";
        EXPECT_EQ(arrive(locked), "") << "a reading was taken twice";
    }
    {
        UserAgent::Locked locked = agent.Lock();
        screen(locked);
    }
    UserAgent::Locked locked = agent.Lock();
    EXPECT_EQ(arrive(locked), "") << "the reading outlived its turn";
}

}  // namespace
}  // namespace ilumerio::sip_stack
