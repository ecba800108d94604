/*
 * Checks where a conference sends video, with real sockets for the peers, the relay and the
 * channel that shows a picture. Most router tests hand datagrams straight to OnPeerDatagram with a
 * chosen source address and then drain the stations to see who got what. Own video instead goes
 * through the router's internal address, which is served only after Start, so those tests wait
 * with Next. The communicator tests cover the number of parties and the packet that keeps a port
 * open.
 */
#include <gmock/gmock.h>

#include "tests/xVideo/Fixtures.h"
#include "xUtil/ByteWriter.h"
#include "xVideo/conference/XVVideoCommunicator.h"

namespace ilumerio::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The SSRC lies at offset 8, as in an RTP header. The length of 16 is two whole Blowfish blocks,
// so the packet can be encrypted without padding.
Bytes From(uint32_t ssrc) {
    return ByteWriter().Fill(8).U32(ssrc).Fill(4, 7).Take();
}

/// Peers 1 and 2 are reached directly and 3 through a relay; peer 1 is shown.
class RouterTest : public testing::Test {
protected:
    // The socket is opened before any peer is added. Each station has its own loopback host,
    // because the router tells a moved peer from an impostor by address.
    RouterTest() {
        m_Router.OpenExternalSocket({kLoopbackAddress});
        m_Router.addExternalEndPoint(1, {m_One.Address()});
        m_Router.addExternalEndPoint(2, {m_Two.Address()});
        m_Router.addExternalEndPoint(3, {m_Relay.Address(), m_Header});
        m_Router.addInternalEndPoint(1, m_Channel.Address());
    }

    const Bytes m_Header = Bytes(24, 0xEE);
    Station m_One{2}, m_Two{3}, m_Relay{4}, m_Stranger{5}, m_Channel;
    XVVideoCommunicatorInternal m_Router{5, 3};
};

TEST_F(RouterTest, OnlyTheHostPassesVideoOnAndOnlyThatOfItsParties) {
    // Without relay mode this reaches the channel alone, which is why the channel holds two copies
    // further down.
    m_Router.OnPeerDatagram(From(1), m_One.Address());
    EXPECT_THAT(m_Two.Drain(), IsEmpty());

    m_Router.SetRelayMode();
    m_Router.OnPeerDatagram(From(1), m_One.Address());
    m_Router.OnPeerDatagram(From(9), m_Stranger.Address());
    // Eleven bytes end one short of a complete SSRC, so the packet is dropped.
    m_Router.OnPeerDatagram(ByteView(From(1)).first(11), m_One.Address());
    EXPECT_THAT(m_Channel.Drain(), ElementsAre(From(1), From(1)));
    // A peer does not get its own video back.
    EXPECT_THAT(m_One.Drain(), IsEmpty());
    EXPECT_THAT(m_Two.Drain(), ElementsAre(From(1)));
    EXPECT_THAT(m_Relay.Drain(), ElementsAre(m_Header + From(1)));
}

TEST_F(RouterTest, FindsTheSsrcUnderTheCipherAndPassesThePacketUnchanged) {
    m_Router.SetHeaderKey("key");
    Bytes packet = From(1);
    Blowfish("key").Encrypt(packet, BlowfishMode::Ecb);
    // With a key set, an unencrypted packet no longer shows a known SSRC and is dropped. The
    // channel gets the second one still encrypted.
    m_Router.OnPeerDatagram(From(1), m_One.Address());
    m_Router.OnPeerDatagram(packet, m_One.Address());
    EXPECT_THAT(m_Channel.Drain(), ElementsAre(packet));
}

TEST_F(RouterTest, OwnVideoFollowsAMovedPeerButNoImpostor) {
    const Station moved(6);
    m_Router.OnPeerDatagram(From(1), m_One.Address());
    // Peer 1 has already been heard at its own address, so this claim is ignored. Peer 2 has not
    // been heard yet and is followed to its new host. Peer 3 stays behind its relay whatever the
    // source.
    m_Router.OnPeerDatagram(From(1), m_Stranger.Address());
    m_Router.OnPeerDatagram(From(2), moved.Address());
    m_Router.OnPeerDatagram(From(3), m_Stranger.Address());

    ASSERT_TRUE(m_Router.Start());
    // SSRC 0 marks own video here, and it goes out to all three peers.
    m_Channel.socket.SendTo(From(0), m_Router.GetInternalAddress());
    EXPECT_EQ(m_One.Next(), From(0));
    EXPECT_EQ(moved.Next(), From(0));
    EXPECT_EQ(m_Relay.Next(), m_Header + From(0));
    EXPECT_THAT(m_Stranger.Drain(), IsEmpty());
}

TEST_F(RouterTest, APeerThatSendsNoVideoOfItsOwnIsHeardAndAStrangerSteersNothing) {
    // Peer 1 only keeps its port open, and peer 2 only relays video for party 7.
    m_Router.SetRelayMode();
    m_Router.addInternalEndPoint(7, m_Channel.Address());
    // Ten bytes are too short to hold an SSRC, but they show that peer 1 is at its known address,
    // so the stranger can't take its place later.
    m_Router.OnPeerDatagram(AsBytes(std::string_view("0123456789")), m_One.Address());
    m_Router.OnPeerDatagram(From(7), m_Two.Address());
    EXPECT_THAT(m_Channel.Drain(), ElementsAre(From(7)));

    for (const uint32_t ssrc : {1, 2, 3, 7})
        m_Router.OnPeerDatagram(From(ssrc), m_Stranger.Address());
    EXPECT_THAT(m_Channel.Drain(), IsEmpty());
    // These stations have not been drained before, so this also shows that the video of party 7
    // was shown but not passed on, even in relay mode.
    EXPECT_THAT(m_One.Drain(), IsEmpty());
    EXPECT_THAT(m_Two.Drain(), IsEmpty());
    EXPECT_THAT(m_Relay.Drain(), IsEmpty());

    ASSERT_TRUE(m_Router.Start());
    m_Channel.socket.SendTo(From(0), m_Router.GetInternalAddress());
    EXPECT_EQ(m_One.Next(), From(0));
    EXPECT_EQ(m_Two.Next(), From(0));
    EXPECT_EQ(m_Relay.Next(), m_Header + From(0));
    EXPECT_THAT(m_Stranger.Drain(), IsEmpty());
}

TEST_F(RouterTest, APeerTakesOneSlotUntilItIsRemoved) {
    // Adding a known peer again succeeds although the three slots are taken.
    EXPECT_TRUE(m_Router.addExternalEndPoint(1, {m_One.Address()}));
    EXPECT_FALSE(m_Router.addExternalEndPoint(4, {m_Stranger.Address()}));
    m_Router.removeExternalEndPoint(2, {m_Two.Address()});
    EXPECT_TRUE(m_Router.addExternalEndPoint(4, {m_Stranger.Address()}));
}

TEST(Communicator, TakesFourPartiesAndKeepsTheNatOpenWhenItCannotSend) {
    const Station host;
    XVVideoCommunicator communicator({.mode = ConferenceMode::ReceiveOnly, .firstPeer = {1, {host.Address()}}}, {});
    // A party can't be added before the channels exist and the communicator runs.
    EXPECT_FALSE(communicator.AddParty({2}));
    ASSERT_TRUE(communicator.CreateChannels() && communicator.CheckCamera() && communicator.Start());
    const auto second = communicator.AddParty({2});
    EXPECT_TRUE(communicator.AddParty({3}) && communicator.AddParty({4}) && communicator.AddParty({5}));
    EXPECT_FALSE(communicator.AddParty({6}));
    communicator.dropXvVideoCommunik(second.value());
    EXPECT_TRUE(communicator.AddParty({6}));
    // Dropping the same party a second time frees nothing, so the slot given to party 6 stays
    // taken and party 7 is refused.
    communicator.dropXvVideoCommunik(*second);
    EXPECT_FALSE(communicator.AddParty({7}));

    Clock::Advance(std::chrono::seconds(2));
    EXPECT_EQ(AsText(host.Next()), "0123456789");
}

TEST(Communicator, AHostWithoutACameraIsHeardByItsFirstPeer) {
    // Installs a driver with no devices, so the failing camera check does not depend on the
    // machine. Start works all the same.
    const FakeCameras none;
    const Station party;
    XVVideoCommunicator communicator({.mode = ConferenceMode::Host, .firstPeer = {1, {party.Address()}}}, {});
    ASSERT_TRUE(communicator.CreateChannels());
    EXPECT_FALSE(communicator.CheckCamera());
    ASSERT_TRUE(communicator.Start());
    Clock::Advance(std::chrono::seconds(2));
    EXPECT_EQ(AsText(party.Next()), "0123456789");
}

}  // namespace
}  // namespace ilumerio::test
