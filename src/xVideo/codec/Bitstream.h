#pragma once

#include <algorithm>

#include "xVideo/VideoTypes.h"

/// The few landmarks of encoded video that packets and recordings go by. All take bytes of any length.
namespace ilumerio::bitstream {

inline constexpr uint8_t kStartCode[] = {0, 0, 1};
inline constexpr uint8_t kLongStartCode[] = {0, 0, 0, 1};
inline constexpr uint8_t kMpeg4SequenceStart[] = {0, 0, 1, 0xB0};
inline constexpr uint8_t kMpeg4PlaneStart[] = {0, 0, 1, 0xB6};

enum class NalType { Slice = 1, Sei = 6, SequenceParameters = 7, LastSingle = 23, FragmentA = 28 };

inline constexpr uint8_t kNalTypeMask = 0x1F;
inline constexpr uint8_t kFragmentStart = 0x80;
inline constexpr uint8_t kFragmentEnd = 0x40;

/// RFC 4629: the payload begins a picture, less the two zero bytes of its start code.
inline constexpr uint8_t kH263PlusPictureBit = 0x04;

constexpr NalType NalTypeOf(uint8_t header) {
    return static_cast<NalType>(header & kNalTypeMask);
}

inline bool BeginsWith(ByteView bytes, ByteView prefix) {
    return bytes.size() >= prefix.size() && std::ranges::equal(bytes.first(prefix.size()), prefix);
}

inline bool BeginsH263Picture(ByteView bytes) {
    return bytes.size() >= 3 && bytes[0] == 0 && bytes[1] == 0 && (bytes[2] & 0xFC) == 0x80;
}

/// By the coding type of an extended picture header.
inline bool IsH263PlusIntra(ByteView picture) {
    return picture.size() >= 8 && (picture[7] & 0x1C) == 0;
}

/// Whether a decoder can begin with the frame of which this is the first RTP payload.
bool BeginsStream(VideoCodecType codec, ByteView payload);

/// Whether playback can begin with this whole frame.
bool IsKeyFrame(VideoCodecType codec, ByteView frame);

}  // namespace ilumerio::bitstream
