// RTP, RTCP, SRTP, events and every codec's payloads. The first byte chooses the stream; then come datagrams, each
// behind a byte of flags and a byte of length.

#include "tests/xAudio/TestStream.h"
#include "xUtil/ByteReader.h"

using namespace ilumerio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr std::array kCodecs{"PCMU", "PCMA", "GSM-FR", "ILBC", "SPEEX", "L16", "G729", "AMRNB"};
    // The comma expression makes SrtpGlobalInit run once, in the first run, before a stream is
    // made.
    [[maybe_unused]] static const bool srtpHeld = (SrtpGlobalInit(), true);
    ByteReader input({data, size});
    // One byte sets everything: 0xF0 gives codec 0 (PCMU), no concealment or rate feedback,
    // profile 3, a receive prefix of 2 and the per-call header key.
    const uint8_t choice = input.U8();
    StreamInfo info = test::PlainInfo(kCodecs[choice % kCodecs.size()]);
    info.codec.conceal = info.rateFeedback = choice & 0x08;
    info.direction = StreamDirection::Receive;
    info.protection.profile = static_cast<SrtpProfile>(choice >> 4 & 3);
    info.protection.receivePrefixLength = choice & 0x40 ? 2 : 0;
    info.protection.usePerCallHeaderKey = choice >= 0xF0;
    if (info.protection.profile != SrtpProfile::Unknown) info.protection.rxKey = ToBytes("sixteen letters!");

    const test::TestStream stream(info);
    for (uint16_t sequence = 0; input.Remaining() > 0; ++sequence) {
        const uint8_t flags = input.U8();
        // The top flag stretches the length eightfold, so that a datagram can reach 255 * 8 = 2040
        // bytes instead of 255.
        const size_t length = input.U8() * (flags & 0x80 ? 8U : 1U);
        const ByteView bytes = input.Take(std::min(length, input.Remaining()));
        if (flags & 1) stream.wire->listener->OnRxRtcp(bytes);
        // With bit 1 the bytes are the whole datagram; without it they become the payload of a
        // well-formed packet.
        stream.Receive(flags & 2 ? ToBytes(bytes) : test::Rtp(sequence, bytes, info.codec.info.payloadType));
        // Bits 2 and 3 give zero to three frames to hear between datagrams: flags of 0x0C give
        // three.
        for (int frames = flags >> 2 & 3; frames > 0; --frames)
            stream.Hear();
    }
    return 0;
}
