/*
 * Follows packets from the sending transport over a loopback wire to the receiving one, and checks
 * numbering, encryption, address changes, probes and recovery after loss. Link ties the two
 * together: Send takes the datagrams off the wire, and Arrive hands one to the receiver under any
 * source address, so a test can drop, alter or replay them. Timeouts run on Clock, which tests
 * advance by hand. The last test adds real encoders and decoders to compare whole pictures.
 */
#include <gmock/gmock.h>
#include <srtp2/srtp.h>

#include "network/nat/RawUdpSender.h"
#include "tests/xVideo/Fixtures.h"
#include "xUtil/ByteReader.h"
#include "xVideo/codec/VideoCodec.h"
#include "xVideo/rtp/RtpVideoTransport.h"

namespace ilumerio::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

// The 12 bytes of RTP header and these 25 make up the 37.
const Bytes kFrame = Bytes{0, 1, 0} + Bytes(22, 0x55);  // H.261, which makes a packet of 37 bytes.
const Bytes kProbe = ToBytes("12345678");
// Thirty bytes: 16 of master key and 14 of salt, as AES-128 in SRTP takes them.
const Bytes kSrtpKey = ToBytes("a master key....and its salt..");

/// A sender whose datagrams the test takes from the wire, and hands to a receiver as it likes.
struct Link {
    // Both transports share one socket, key and codec. The latch goes into the settings after the
    // sender is opened, so only the receiver can move it.
    explicit Link(VideoKey key = {}, VideoCodecType codec = VideoCodecType::H261, Bytes relayHeader = {}) {
        RtpTransportSettings settings{.socket = &home.socket,
                                      .destination = wire.Address(),
                                      .codec = codec,
                                      .ssrc = 0x01020304,
                                      .key = std::move(key),
                                      .relayHeader = std::move(relayHeader)};
        sender = RtpVideoTransport::Open(RtpVideoTransport::Role::Sending, settings);
        settings.latch = &latch;
        latch.SetDestination(wire.Address());
        receiver = RtpVideoTransport::Open(RtpVideoTransport::Role::Receiving, settings);
    }

    std::vector<Bytes> Send(ByteView frame) {
        EXPECT_TRUE(sender->SendFrame(frame));
        return wire.Drain();
    }

    Bytes SendOne() { return Send(kFrame).at(0); }

    // Gives nothing when the datagram was refused or completed no frame.
    std::optional<Bytes> Arrive(const Bytes& datagram, std::optional<Endpoint> source = {}) {
        receiver->OnDatagram(datagram, source.value_or(wire.Address()));
        return receiver->GetFrame();
    }

    // The sockets and the latch are declared before the transports that point to them, so they are
    // destroyed after them.
    Station home, wire;
    PeerAddressLatch latch;
    std::unique_ptr<RtpVideoTransport> sender, receiver;
};

TEST(Transport, NumbersAndStampsPackets) {
    Link link;
    // 2000 bytes need two packets, and the marker is set on the second: 0x63 becomes 0xE3.
    const std::vector<Bytes> first = link.Send(Bytes(2000, 1));
    Clock::Advance(100s);
    const RtpVideoPacket a = *RtpVideoPacket::Decode(first.at(0)), b = *RtpVideoPacket::Decode(first.at(1)),
                         c = *RtpVideoPacket::Decode(link.SendOne());
    EXPECT_EQ(AsText(first[0]).substr(0, 2), "\x80\x63");
    EXPECT_EQ(AsText(first[1]).substr(0, 2), "\x80\xE3");
    EXPECT_EQ(a.ssrc, 0x01020304U);
    EXPECT_EQ(b.sequence, a.sequence + 1);
    EXPECT_EQ(c.sequence, a.sequence + 2);
    EXPECT_EQ(b.timestamp, a.timestamp);
    // The unsigned difference stays right when the timestamp wraps. At 90 kHz the 100 seconds make
    // 9,000,000 ticks, and the upper bound leaves room beyond that.
    EXPECT_THAT((c.timestamp - a.timestamp) / 90000, testing::AllOf(testing::Ge(100), testing::Lt(130)));
}

TEST(Transport, BlowfishCoversHeaderAndPadding) {
    Link link({ToBytes("sixteen letters.")});
    const Bytes sent = link.SendOne();
    Bytes plain = sent;
    Blowfish("sixteen letters.").Decrypt(plain, BlowfishMode::Ecb);
    // 37 bytes are filled up to 40, the next multiple of the 8-byte block. The last byte holds the
    // padding length 3, and the padding bit turns 0x80 into 0xA0.
    ASSERT_EQ(plain.size(), 40U);
    EXPECT_EQ(plain.front(), 0xA0);
    EXPECT_EQ(plain.back(), 3);

    // A padding length beyond the packet's own 40 bytes must be refused, and so must 41 bytes,
    // which are no whole number of blocks.
    plain.back() = 200;
    Blowfish("sixteen letters.").Encrypt(plain, BlowfishMode::Ecb);
    EXPECT_FALSE(link.Arrive(plain));
    EXPECT_FALSE(link.Arrive(sent + Bytes{0}));
    EXPECT_EQ(link.Arrive(sent), kFrame);
}

TEST(Transport, OnlyTheRelayGetsTheRelayHeader) {
    const Bytes header(24, 0xEE);
    Link link({}, VideoCodecType::H261, header);
    const Station extra;
    const Endpoint copies[] = {extra.Address()};
    // The extra copy goes out bare, while the main destination gets the same packet behind the
    // header.
    ASSERT_TRUE(link.sender->SendFrame(kFrame, copies));
    const Bytes bare = extra.Next();
    EXPECT_EQ(link.wire.Next(), header + bare);
    EXPECT_EQ(link.Arrive(bare), kFrame);
}

TEST(Transport, LibsrtpReadsOurKeyIdentifier) {
    for (const VideoKeyType type : {VideoKeyType::SrtpSha1Tag80, VideoKeyType::SrtpSha1Tag32}) {
        Link link({kSrtpKey, type});
        // libsrtp takes the key through a pointer that is not const, so it gets a copy.
        Bytes key = kSrtpKey;
        uint8_t identifier = 1;
        srtp_master_key_t master{key.data(), &identifier, 1};
        srtp_master_key_t* masters[] = {&master};
        srtp_policy_t policy{.ssrc = {ssrc_any_inbound, 0}, .keys = masters, .num_master_keys = 1};
        srtp_crypto_policy_set_rtp_default(&policy.rtp);
        srtp_crypto_policy_set_rtcp_default(&policy.rtcp);
        if (type == VideoKeyType::SrtpSha1Tag32) srtp_crypto_policy_set_aes_cm_128_hmac_sha1_32(&policy.rtp);
        srtp_t session = nullptr;
        ASSERT_EQ(srtp_create(&session, &policy), srtp_err_status_ok);

        Bytes packet = link.SendOne();
        int length = static_cast<int>(packet.size());
        // One byte of key identifier and then the tag follow the packet: 48 bytes with the 10-byte
        // tag and 42 with the 4-byte one.
        EXPECT_EQ(length, 37 + 1 + policy.rtp.auth_tag_len);
        EXPECT_EQ(srtp_unprotect_mki(session, packet.data(), &length, 1), srtp_err_status_ok);
        // Decryption works in place and shortens length to the plain packet, so the frame runs
        // from the end of the RTP header to there.
        EXPECT_EQ(Bytes(packet.begin() + 12, packet.begin() + length), kFrame);
        srtp_dealloc(session);
    }
}

TEST(Transport, SrtpWithoutAKeyNeverRunsInTheClear) {
    // An SRTP type with an empty key leaves no sender at all, rather than one that sends
    // unencrypted.
    EXPECT_FALSE(Link({{}, VideoKeyType::SrtpSha1Tag80}).sender);
}

TEST(Transport, ForgedAndReplayedSrtpNeitherStallsNorRedirects) {
    Link link({kSrtpKey, VideoKeyType::SrtpSha1Tag80});
    const Endpoint stranger = Station(9).Address();
    const Bytes first = link.SendOne();
    ASSERT_EQ(link.Arrive(first), kFrame);
    // After this long a silence a valid packet from another host would move the latch, so what
    // holds it below is the authentication and the replay check.
    Clock::Advance(11s);

    const Bytes second = link.SendOne();
    Bytes forged = second;
    // Byte 20 lies in the payload, behind the 12-byte header, so the tag no longer matches.
    forged[20] ^= 1;
    EXPECT_FALSE(link.Arrive(forged, stranger));
    EXPECT_FALSE(link.Arrive(first, stranger));
    EXPECT_EQ(link.latch.GetAddress(), link.wire.Address());
    // The forged copy carried the same sequence number and must not have used it up.
    EXPECT_EQ(link.Arrive(second), kFrame);
}

TEST(Transport, FollowsAnotherHostOnlyWhileThePeerIsUnheardOrSilent) {
    Link link;
    const Endpoint behindNat{0x0A000001, 5000}, newPort{0x0A000001, 5002}, stranger{0x0A000002, 5000};
    const auto destinationAfter = [&](const Bytes& datagram, Endpoint source) {
        link.Arrive(datagram, source);
        return link.latch.GetAddress();
    };
    // The peer has not been heard yet, so the first source is taken. After that another host is
    // ignored, but a new port on the same host is followed at once.
    EXPECT_EQ(destinationAfter(kProbe, behindNat), behindNat);
    EXPECT_EQ(destinationAfter(kProbe, stranger), behindNat);
    EXPECT_EQ(destinationAfter(kProbe, newPort), newPort);

    Clock::Advance(6s);
    // Restarts the silence. At 5 seconds after it the stranger is still ignored, and at 10 it is
    // followed, so its own earlier packet did not count as hearing the peer.
    link.Arrive(link.SendOne(), newPort);
    Clock::Advance(5s);
    EXPECT_EQ(destinationAfter(link.SendOne(), stranger), newPort);
    Clock::Advance(5s);
    EXPECT_EQ(destinationAfter(link.SendOne(), stranger), stranger);
}

TEST(Transport, TellsOnceThatThePeerSendsNoPictureUntilOneCame) {
    Link link;
    int told = 0;
    // A receiver of its own, because Link sets no callback. It needs no latch.
    const auto receiver =
        RtpVideoTransport::Open(RtpVideoTransport::Role::Receiving, {.socket = &link.home.socket,
                                                                     .destination = link.wire.Address(),
                                                                     .codec = VideoCodecType::H261,
                                                                     .onSilentPeer = [&] { ++told; }});
    const auto toldAfter = [&](const Bytes& datagram) {
        receiver->OnDatagram(datagram, link.wire.Address());
        return told;
    };
    const Bytes keepAlive = ToBytes(RawUdpSender::kPayload);
    EXPECT_EQ(toldAfter(kProbe), 0);  // Every receiver sends these, also one that gets a picture.
    EXPECT_EQ(toldAfter(keepAlive), 1);
    EXPECT_EQ(toldAfter(keepAlive), 1);
    // A packet with video arms the notice again, so the next keep-alive is told.
    EXPECT_EQ(toldAfter(link.SendOne()), 1);
    EXPECT_EQ(toldAfter(keepAlive), 2);  // It hides itself again.
}

TEST(Transport, ProbesAtOnceAndThenEveryFiveSeconds) {
    Link link;
    const Poller poller;
    const auto step = [&] {
        // Wakes the poller beforehand, so ReceiveOnce returns without waiting for a datagram.
        poller.Wake();
        link.receiver->ReceiveOnce(poller);
        return link.wire.Drain();
    };
    EXPECT_THAT(step(), ElementsAre(kProbe));
    EXPECT_THAT(step(), ElementsAre());
    Clock::Advance(5s);
    EXPECT_THAT(step(), ElementsAre(kProbe));
}

TEST(Transport, TheKeyFrameAfterALossRestoresExactPictures) {
    constexpr int kGop = 10;
    for (const VideoCodecType codec : kVideoCodecs) {
        SCOPED_TRACE(VideoCodecName(codec));
        Link link({kSrtpKey, VideoKeyType::SrtpSha1Tag32}, codec);
        // direct decodes each frame as encoded and gives the reference picture, while received
        // sees what came over the wire.
        VideoCodec encoder, direct, received;
        for (VideoCodec* each : {&encoder, &direct, &received}) {
            each->Configure({.codec = codec, .bitRate = 900'000, .gop = kGop});
            ASSERT_TRUE(each->Open(each == &encoder ? VideoCodec::Role::Encoder : VideoCodec::Role::Decoder));
        }

        int damaged = 0;
        for (int index = 0; index < 2 * kGop; ++index) {
            const auto frame = encoder.Encode(BusyPicture(index));
            ASSERT_TRUE(frame) << "held back at " << index;
            std::vector<Bytes> datagrams = link.Send(frame->Data());
            // The two losses differ: the first packet carries the start of the frame, and the last
            // one its marker.
            if (index == 3) datagrams.erase(datagrams.begin());
            if (index == 5) datagrams.pop_back();

            Bytes picture;
            // One datagram can release more than one frame, for instance when it shows that a
            // frame without a marker has ended. The newest picture counts, and one that can't be
            // decoded is compared as empty.
            for (const Bytes& datagram : datagrams)
                for (auto whole = link.Arrive(datagram); whole; whole = link.receiver->GetFrame())
                    picture = ToBytes(received.Decode(*whole).value_or(graph::Sample()).Data());
            const bool exact = picture == ToBytes(direct.Decode(frame->Data()).value().Data());
            // Pictures 3 to 9 may differ. From 10 on, where the next key frame falls, they must
            // match to the byte.
            EXPECT_TRUE(exact || (index >= 3 && index < kGop)) << index;
            damaged += !exact;
        }
        // Makes sure the losses did damage, as otherwise the recovery would prove nothing.
        EXPECT_GT(damaged, 0);
    }
}

}  // namespace
}  // namespace ilumerio::test
