/*
 * Runs RTP packets through an outbound and an inbound SrtpSession that share one key, and compares
 * what comes out with what went in. Protect and Unprotect change the buffer in place, so a packet
 * is copied or rebuilt where it is needed again. The inbound session remembers the sequence
 * numbers it accepted, which makes the order of the calls matter.
 */
#include "xSRTP/SrtpSession.h"

#include <gtest/gtest.h>

#include "xUtil/ByteWriter.h"

namespace ilumerio {
namespace {

const ByteView kKey = AsBytes("0123456789abcdefghijklmnopqrst");

Bytes Packet(uint16_t sequence, uint32_t ssrc = 5) {
    // 12 bytes of header and 20 of payload make 32.
    return ByteWriter().U16(0x8000).U16(sequence).U32(0).U32(ssrc).Fill(20, 'x').Take();
}

TEST(SrtpSession, EachProfileRoundTripsAndRefusesWhatItCan) {
    // The overhead is the tag, 10 or 4 bytes, plus one byte right after the payload: 10 + 1 = 11
    // and 4 + 1 = 5.
    for (const auto& [profile, overhead] :
         {std::pair{SrtpProfile::NullAuth, 0U}, {SrtpProfile::Sha1_80, 11U}, {SrtpProfile::Sha1_32, 5U}}) {
        const auto sender = SrtpSession::CreateOutbound(kKey, profile, 5);
        const auto receiver = SrtpSession::CreateInbound(kKey, profile);
        Bytes wire = Packet(1);
        ASSERT_TRUE(sender->Protect(wire));
        ASSERT_EQ(wire.size(), 32 + overhead);
        EXPECT_NE(AsText(wire).substr(12, 4), "xxxx");
        if (overhead > 0) {
            EXPECT_EQ(wire[32], 1);
            Bytes forged = wire;
            forged[20] ^= 1;
            EXPECT_FALSE(receiver->Unprotect(forged));
        }
        // One byte short of a 12-byte header plus the overhead, so even NullAuth must refuse it.
        // replayed is copied now, while wire is still encrypted.
        Bytes cut(wire.begin(), wire.begin() + 11 + overhead), replayed = wire;
        EXPECT_FALSE(receiver->Unprotect(cut));
        ASSERT_TRUE(receiver->Unprotect(wire));
        EXPECT_EQ(wire, Packet(1));
        EXPECT_FALSE(receiver->Unprotect(replayed));
    }
    EXPECT_FALSE(SrtpSession::CreateInbound({}, SrtpProfile::Sha1_80));
}

TEST(SrtpSession, StraySourcesDoNotCostTheTrueOneItsRollOver) {
    const auto sender = SrtpSession::CreateOutbound(kKey, SrtpProfile::NullAuth, 5);
    const auto receiver = SrtpSession::CreateInbound(kKey, SrtpProfile::NullAuth);
    // 36 packets up to 65535, then 100 from 0, so the sequence wraps once. NullAuth has no tag, so
    // a lost roll-over would show only as wrong bytes.
    for (uint16_t sequence = 65500; sequence != 100; ++sequence) {
        Bytes wire = Packet(sequence), stray = Packet(1, 1000 + sequence);
        ASSERT_TRUE(sender->Protect(wire) && receiver->Unprotect(wire));
        ASSERT_EQ(wire, Packet(sequence));
        receiver->Unprotect(stray);
    }
}

TEST(SrtpSession, TheLibraryStartsAgainAfterItsLastUserLeft) {
    // Each round starts the library and shuts it down with its last session; what it holds up beneath it stays up.
    for (int round = 0; round < 2; ++round) {
        const auto sender = SrtpSession::CreateOutbound(kKey, SrtpProfile::Sha1_80, 5);
        const auto receiver = SrtpSession::CreateInbound(kKey, SrtpProfile::Sha1_80);
        // New sessions remember no sequence numbers, so 1 is accepted in each round.
        Bytes wire = Packet(1);
        ASSERT_TRUE(sender->Protect(wire) && receiver->Unprotect(wire));
        EXPECT_EQ(wire, Packet(1));
    }
}

}  // namespace

}  // namespace ilumerio
