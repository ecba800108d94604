/*
 * Tests how SBC keeps its record of a peer while notices about the route arrive. The fixture lists
 * bob once; notices then come in through UpdatePeer, UpdatePeerRelay or CorrelatePeer, and Bob()
 * reads the record back. The listed, noticed and source addresses differ in every value, so an
 * expected address tells where it was learned.
 */
#include <gtest/gtest.h>

#include "xSBC/SBC.h"

namespace ilumerio {
namespace {

const PeerNetwork kListed{"10.0.0.5", 5000, "203.0.113.7", 6000, 1};
const PeerNetwork kNoticed{"10.0.0.6", 5001, "203.0.113.8", 6001, 2};
const Endpoint kSource = Endpoint::From("198.51.100.9", 7000);

struct SbcPeers : testing::Test {
    SbcPeers() {
        sbc.SetParams("material", "me", true);
        sbc.AddPeer("bob", "bob's material", kListed);
    }

    static PeerNotice Notice(const char* via, const char* key = "") {
        return {.buddy = "bob", .key = key, .source = kSource, .via = via, .network = kNoticed};
    }
    SbcPeer Bob() const { return sbc.FindPeer("bob").value(); }

    SBC sbc{{.reflectorAddress = "192.0.2.1", .relayServerAddress = "192.0.2.2"}};
};

TEST_F(SbcPeers, AKeyIsDerivedOnceAndOutlivesAReset) {
    EXPECT_EQ(SBC::DeriveKey(""), "cfcd208495d565ef");
    sbc.AddPeer("bob", "other material", kNoticed);
    EXPECT_EQ(Bob().network, kListed);

    sbc.UpdatePeer(Notice("private"), true);
    sbc.ResetPeer("bob");
    EXPECT_EQ(Bob().key, SBC::DeriveKey("bob's material"));
    EXPECT_EQ(Bob().network, PeerNetwork{});
    EXPECT_EQ(sbc.GetNatDetermination("bob")->visibility, Route::None);

    sbc.SetPeerPrivateAddress("bob", "10.0.0.7", 1);
    sbc.SetPeerPrivateAddress("bob", "10.0.0.8", 2);
    EXPECT_EQ(Bob().network, (PeerNetwork{"10.0.0.7", 1}));
}

TEST_F(SbcPeers, AnUpdateNeverWorsensTheRoute) {
    sbc.UpdatePeer(Notice("relay", "first"), false);
    EXPECT_EQ(Bob().visibility, Route::Relay);
    sbc.UpdatePeer(Notice("public"), false);
    sbc.UpdatePeer(Notice("private"), false);
    // The public notice wrote its source as the public address, the private notice as the private
    // one. The 1 is left from kListed, and kNoticed is ignored.
    EXPECT_EQ(Bob().network, (PeerNetwork{"198.51.100.9", 7000, "198.51.100.9", 7000, 1}));
    EXPECT_FALSE(sbc.IsPeerDirect("bob"));

    // Passing true makes the peer direct, yet the worse route and the second key are both refused.
    sbc.UpdatePeer(Notice("public", "second"), true);
    EXPECT_EQ(Bob().visibility, Route::Private);
    EXPECT_EQ(Bob().key, "first");
    EXPECT_TRUE(sbc.IsPeerDirect("bob"));
}

TEST_F(SbcPeers, AForwardedNoticeTeachesNoPublicAddress) {
    PeerNotice reflected = Notice("public");
    // This source is the fixture's reflector, not bob. After SetRelay below, even bob's own source
    // is not taken.
    reflected.source = Endpoint::From("192.0.2.1", 4000);
    sbc.UpdatePeer(reflected, false);
    sbc.SetRelay("10.0.0.2", 10000);
    sbc.UpdatePeer(Notice("public"), false);
    EXPECT_EQ(Bob().visibility, Route::Public);
    EXPECT_EQ(Bob().network, kListed);
}

TEST_F(SbcPeers, AnActiveNoticeMayWorsenTheRouteAndACorrelationOnlyBetterIt) {
    EXPECT_FALSE(sbc.CorrelatePeer(Notice("private")));
    sbc.UpdatePeer(Notice("public"), false);

    sbc.UpdatePeerRelay(Notice("relay", "ignored"));
    EXPECT_EQ(Bob().visibility, Route::Relay);
    // The first relay notice replaces a better route and brings addresses, but neither its key nor
    // the fifth field, which stays 1. The second one finds the route already at Relay and brings
    // both.
    EXPECT_EQ(Bob().network, (PeerNetwork{"10.0.0.6", 5001, "203.0.113.8", 6001, 1}));
    EXPECT_EQ(Bob().routePort, 6001);
    EXPECT_EQ(Bob().state, PeerState::Listed);
    EXPECT_NE(Bob().key, "ignored");

    sbc.UpdatePeerRelay(Notice("relay", "taken"));
    EXPECT_EQ(Bob().network, kNoticed);
    EXPECT_EQ(Bob().key, "taken");
    EXPECT_FALSE(sbc.IsPeerDirect("bob"));

    EXPECT_FALSE(sbc.CorrelatePeer(Notice("relay")));
    EXPECT_FALSE(sbc.CorrelatePeer(Notice("##")));
    EXPECT_TRUE(sbc.CorrelatePeer(Notice("public")));
    EXPECT_EQ(Bob().network, (PeerNetwork{"10.0.0.6", 5001, "198.51.100.9", 7000, 2}));
    EXPECT_TRUE(sbc.IsPeerDirect("bob"));
}

TEST_F(SbcPeers, OurOwnNoticeRemovesOurRecordAndAStrangersMakesNone) {
    sbc.AddPeer("me", "material", kListed);
    for (const char* buddy : {"me", "stranger"}) {
        sbc.UpdatePeerRelay({.buddy = buddy, .via = "public"});
        EXPECT_FALSE(sbc.HasPeer(buddy));
    }
}

}  // namespace
}  // namespace ilumerio
