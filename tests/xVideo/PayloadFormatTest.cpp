/*
 * Checks both ends of the RTP payload formats: how encoded frames are cut into payloads, and how
 * payloads are put together into frames. The packetizer tests compare header and data joined, as
 * they follow the RTP header on the wire. The assembler tests go through Assemble, which inserts
 * the packets in order of arrival and then collects the finished frames. Several cases rest on
 * exact sizes around a payload of 1360 bytes.
 */
#include <gmock/gmock.h>

#include "tests/xVideo/Fixtures.h"
#include "xVideo/rtp/RtpVideoFrameAssembler.h"
#include "xVideo/rtp/RtpVideoPacketizer.h"

namespace ilumerio::test {
namespace {

using enum VideoCodecType;
using testing::ElementsAre;

// H.264 units stand behind a start code in a frame but travel without it, so the assembler has to
// put this one back.
const Bytes kStart{0, 0, 0, 1};
const Bytes kSps{0x67, 0x42};
const Bytes kSequence{0, 0, 1, 0xB0, 1};
const Bytes kPlane{0, 0, 1, 0xB6};

Bytes Filler(size_t count) {
    // 0x55 has no zero byte, so filler can't form a start code and shift where a frame is cut.
    return Bytes(count, 0x55);
}

TEST(Packetizer, CutsEachCodecAsPeersExpect) {
    const Bytes interQcif{0, 0, 0x80, 0x02, 0x0A};
    // The second byte repeats the picture header: source format 010 for QCIF and then 1 for an
    // inter picture make 0101 0000, or 0x50.
    const Bytes modeA{0, 0x50, 0, 0};
    // In the fragment case 0x65 is split into 0x7C, which keeps the importance bits with type 28,
    // and a byte with type 5 plus a flag: 0x85 starts and 0x45 ends. Each payload holds 1360 bytes
    // at most, so 1360 bytes after the unit header become 1358 and 2. An MPEG-4 frame of 1361
    // bytes would leave one byte over, so it is cut into 1359 and 2.
    const struct {
        const char* name;
        VideoCodecType codec;
        Bytes frame;
        std::vector<Bytes> payloads;
    } cases[] = {
        {"empty", H264, {}, {}},
        {"H.263 at fixed sizes",
         H263,
         interQcif + Filler(2995),
         {modeA + interQcif + Filler(1355), modeA + Filler(1360), modeA + Filler(280)}},
        {"H.263 behind a foreign header", H263, Bytes{0, 0, 1, 9} + interQcif, {modeA + interQcif}},
        {"H.263+ that just fits", H263Plus, interQcif + Filler(1353), {Bytes{4, 0, 0x80, 0x02, 0x0A} + Filler(1353)}},
        {"H.263+ at a group of blocks",
         H263Plus,
         interQcif + Filler(900) + Bytes{0, 0} + Filler(900),
         {Bytes{4, 0, 0x80, 0x02, 0x0A} + Filler(900), Bytes{0, 0, 0, 0} + Filler(900)}},
        {"H.264 fragments only the last unit",
         H264,
         kStart + kSps + Bytes{0, 0, 1, 0x65} + Filler(2000) + kStart + Bytes{0x65} + Filler(1360),
         {kSps, Bytes{0x65} + Filler(2000), Bytes{0x7C, 0x85} + Filler(1358), Bytes{0x7C, 0x45} + Filler(2)}},
        {"MPEG-4 sends its configuration apart",
         Mpeg4,
         kSequence + kPlane + Filler(10),
         {kSequence, kPlane + Filler(10)}},
        {"MPEG-4 leaves no single byte", Mpeg4, kPlane + Filler(1357), {kPlane + Filler(1355), Filler(2)}},
        {"H.261 has no header", H261, Filler(1362), {Filler(1360), Filler(2)}},
    };
    for (const auto& [name, codec, frame, expected] : cases) {
        RtpPacketList packets;
        EXPECT_TRUE(RtpVideoPacketizer(codec).Packetize(frame, packets)) << name;
        std::vector<Bytes> payloads;
        for (const RtpVideoPayload& packet : packets)
            payloads.push_back(ToBytes(packet.Header()) + ToBytes(packet.data));
        EXPECT_EQ(payloads, expected) << name;
    }
}

TEST(Packetizer, RefusesWhatItCannotSend) {
    // 129 units make just 774 bytes, so this frame is refused for the number of its units and not
    // for its size.
    Bytes manyUnits;
    for (int i = 0; i < 129; ++i)
        manyUnits = manyUnits + kStart + kSps;
    // The second MPEG-4 case has a configuration but no picture. The H.261 frame is one byte
    // longer than 128 KiB.
    const std::pair<VideoCodecType, Bytes> cases[] = {
        {Mpeg4, {0, 0, 0, 0}}, {Mpeg4, kSequence}, {H263, Bytes{0, 0, 1} + Filler(9)},
        {H263Plus, {0}},       {H264, manyUnits},  {H261, Filler(131073)},
        {AppShare, Filler(9)},
    };
    for (const auto& [codec, frame] : cases) {
        RtpPacketList packets;
        EXPECT_FALSE(RtpVideoPacketizer(codec).Packetize(frame, packets)) << VideoCodecName(codec) << frame.size();
        // A refusal must leave no packets behind that a caller could send.
        EXPECT_TRUE(packets.empty());
    }
}

constexpr bool kMarker = true;

RtpVideoPacket Packet(uint16_t sequence, uint32_t timestamp, Bytes payload, bool marker = false) {
    return {.marker = marker, .sequence = sequence, .timestamp = timestamp, .payload = std::move(payload)};
}

// Frames are collected after the last insertion, so the result shows what came out and in which
// order, but not when.
std::vector<Bytes> Assemble(VideoCodecType codec, const std::vector<RtpVideoPacket>& packets) {
    RtpVideoFrameAssembler assembler(codec);
    for (const RtpVideoPacket& packet : packets)
        assembler.Insert(packet);
    std::vector<Bytes> frames;
    while (const auto frame = assembler.GetFrame())
        frames.push_back(*frame);
    return frames;
}

TEST(Assembler, OrdersPacketsAcrossTheWrapAndDropsDuplicates) {
    // The order is 65534, 65535, 0, 1. Of the two packets numbered 0 the first to arrive is kept,
    // so 3 appears and 7 does not.
    EXPECT_THAT(Assemble(Mpeg4, {Packet(1, 9, {4}, kMarker), Packet(65534, 9, kSequence), Packet(0, 9, {3}),
                                 Packet(0, 9, {7}), Packet(65535, 9, {2})}),
                ElementsAre(kSequence + Bytes{2, 3, 4}));
}

TEST(Assembler, WaitsForAFrameThatADecoderCanBeginWith) {
    const Bytes slice{0x41, 1};
    // The lone slice at the start is dropped. Once a frame with a parameter set has come, the same
    // slice is delivered by itself.
    EXPECT_THAT(Assemble(H264, {Packet(1, 1, slice, kMarker), Packet(2, 2, kSps), Packet(3, 2, slice, kMarker),
                                Packet(4, 3, slice, kMarker)}),
                ElementsAre(kStart + kSps + kStart + slice, kStart + slice));
    EXPECT_THAT(Assemble(H263Plus, {Packet(1, 1, {4, 0}, kMarker)}), ElementsAre());
}

TEST(Assembler, AFrameThatLostItsMarkerIsDeliveredOrDroppedByCodec) {
    // In both runs packet 2 is missing and the timestamp moves on without a marker. MPEG-4 drops
    // the unfinished frame, while H.264 still hands one over.
    EXPECT_THAT(Assemble(Mpeg4, {Packet(1, 1, kSequence), Packet(3, 2, kPlane, kMarker)}), ElementsAre(kPlane));
    EXPECT_THAT(Assemble(H264, {Packet(1, 1, kSps), Packet(3, 2, kSps)}), ElementsAre(kStart + kSps));
}

TEST(Assembler, KeepsOnlyWholeRunsOfFragments) {
    // The unit's first byte is rebuilt from both header bytes: 0x60 from 0x7C and type 5 from the
    // second make 0x65.
    const Bytes first{0x7C, 0x85, 1}, middle{0x7C, 0x05, 2}, last{0x7C, 0x45, 3};
    const auto after = [](std::vector<RtpVideoPacket> run) {
        // Sequence 1 arrives last but sorts to the front. It gives the frame a beginning a decoder
        // accepts, so a frame comes out even when the fragments are dropped.
        run.push_back(Packet(1, 1, kSps));
        return Assemble(H264, run).at(0);
    };
    const Bytes nothing = kStart + kSps;
    EXPECT_EQ(after({Packet(2, 1, first), Packet(3, 1, middle), Packet(4, 1, last, kMarker)}),
              (nothing + kStart + Bytes{0x65, 1, 2, 3}));
    EXPECT_EQ(after({Packet(2, 1, first), Packet(4, 1, last, kMarker)}), nothing);
    EXPECT_EQ(after({Packet(2, 1, middle), Packet(3, 1, last, kMarker)}), nothing);
    // A second start discards the run begun before it, so the 1 appears once.
    EXPECT_EQ(after({Packet(2, 1, first), Packet(3, 1, first), Packet(4, 1, last, kMarker)}),
              (nothing + kStart + Bytes{0x65, 1, 3}));
}

TEST(Assembler, SkipsEachH263HeaderModeWithinThePayload) {
    // Mode A takes 4 bytes, B takes 8 and C takes 12. In 0x88 the start bit count is 1, so the
    // first data byte is shared with the packet before and goes as well, nine bytes in all. The
    // last packet is too short for its header and adds nothing, yet its marker ends the frame.
    EXPECT_THAT(Assemble(H263, {Packet(1, 1, {0, 0, 0, 0, 1}), Packet(2, 1, Bytes{0x88} + Filler(8) + Bytes{2}),
                                Packet(3, 1, Bytes{0xC0} + Filler(11) + Bytes{3}), Packet(4, 1, {0xF8, 0}, kMarker)}),
                ElementsAre(Bytes{1, 2, 3}));
}

TEST(Assembler, NeitherAnEndlessFrameNorAStrayTimestampStallsIt) {
    std::vector<RtpVideoPacket> packets;
    // Five million bytes under one timestamp, with no marker to end them. In 32-bit wrapping
    // arithmetic the timestamp 1 that follows lies before 0x70000000, so the frame that counts
    // looks older than the endless one.
    for (uint16_t sequence = 0; sequence < 5000; ++sequence)
        packets.push_back(Packet(sequence, 0x7000'0000, Filler(1000)));
    packets.push_back(Packet(5000, 1, kSequence, kMarker));
    EXPECT_THAT(Assemble(Mpeg4, packets), ElementsAre(kSequence));
}

}  // namespace
}  // namespace ilumerio::test
