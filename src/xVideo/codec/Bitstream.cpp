/*
 * Judges from a few leading bytes whether decoding can start at a packet or a frame. Lengths are
 * tested before bytes are read, so input too short for a test fails it.
 */
#include "xVideo/codec/Bitstream.h"

namespace ilumerio::bitstream {
namespace {

constexpr uint8_t kH263InterBit = 0x02;
constexpr uint8_t kSeiHeader = 0x06;
constexpr uint8_t kSequenceParametersHeader = 0x67;

bool OpensH264Sequence(ByteView payload, size_t at) {
    if (payload.size() <= at) return false;
    const NalType type = NalTypeOf(payload[at]);
    return type == NalType::Sei || type == NalType::SequenceParameters;
}

}  // namespace

bool BeginsStream(VideoCodecType codec, ByteView payload) {
    switch (codec) {
    case VideoCodecType::H263:
        return true;
    case VideoCodecType::H264:
        // The header byte may come first or after a four-byte start code, so both places are
        // tried.
        return OpensH264Sequence(payload, 0) || OpensH264Sequence(payload, std::size(kLongStartCode));
    case VideoCodecType::Mpeg4:
        return BeginsWith(payload, kMpeg4SequenceStart);
    case VideoCodecType::H261:
        // The picture start code has 20 bits, 0x00010, so just the upper half of the third byte is
        // compared.
        return payload.size() >= 3 && payload[0] == 0 && payload[1] == 1 && (payload[2] & 0xF0) == 0;
    default:
        return IsH263PlusIntra(payload) ||
               (BeginsH263Picture(payload) && payload.size() >= 5 && !(payload[4] & kH263InterBit));
    }
}

bool IsKeyFrame(VideoCodecType codec, ByteView frame) {
    switch (codec) {
    case VideoCodecType::H263:
        return frame.size() >= 8;
    case VideoCodecType::H263Plus:
        return BeginsH263Picture(frame) && IsH263PlusIntra(frame);
    case VideoCodecType::H264:
        // The header is compared as a whole byte here, whereas BeginsStream masks off all but the
        // type.
        return frame.size() >= 5 && BeginsWith(frame, kLongStartCode) &&
               (frame[4] == kSeiHeader || frame[4] == kSequenceParametersHeader);
    case VideoCodecType::Mpeg4:
        return BeginsWith(frame, kMpeg4SequenceStart);
    default:
        return true;
    }
}

}  // namespace ilumerio::bitstream
