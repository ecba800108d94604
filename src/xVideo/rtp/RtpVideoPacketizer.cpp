#include "xVideo/rtp/RtpVideoPacketizer.h"

#include "xVideo/codec/Bitstream.h"

namespace ilumerio {
namespace {

using namespace bitstream;

constexpr size_t kH263PictureHeader = 5;
constexpr size_t kShortPayloadHeader = 2;

/// Receivers drop a packet with less.
constexpr size_t kMinPayload = 2;

ByteView TakeFront(ByteView& bytes, size_t most) {
    const ByteView front = bytes.first(std::min(most, bytes.size()));
    bytes = bytes.subspan(front.size());
    return front;
}

/// Leaves out a foreign header in front of the picture.
ByteView FromH263Picture(ByteView frame) {
    if (!BeginsWith(frame, kStartCode)) return frame;
    while (!frame.empty() && !BeginsH263Picture(frame))
        frame = frame.subspan(1);
    return frame;
}

/// Where the next group of blocks begins, else the length of `window`.
size_t FindZeroPair(ByteView window) {
    for (size_t i = 2; i + 4 < window.size(); ++i)
        if (window[i] == 0 && window[i + 1] == 0) return i;
    return window.size();
}

/// Where the next NAL unit's start code begins, else the length of `bytes`.
size_t FindStartCode(ByteView bytes) {
    for (size_t i = 0; i + 4 < bytes.size(); ++i) {
        if (bytes[i] != 0) continue;
        if (BeginsWith(bytes.subspan(i), kLongStartCode) || BeginsWith(bytes.subspan(i), kStartCode)) return i;
    }
    return bytes.size();
}

}  // namespace

bool RtpVideoPacketizer::Packetize(ByteView frame, RtpPacketList& packets) const {
    packets.clear();
    if (frame.empty()) return true;
    if (frame.size() <= kMaxVideoFrame && Cut(frame, packets) && packets.size() <= kMaxPackets) return true;
    packets.clear();
    return false;
}

bool RtpVideoPacketizer::Cut(ByteView frame, RtpPacketList& packets) const {
    switch (m_Codec) {
    case VideoCodecType::H263:
        return CutH263(FromH263Picture(frame), packets);
    case VideoCodecType::H263Plus:
        return CutH263Plus(FromH263Picture(frame), packets);
    case VideoCodecType::H264:
        return CutH264(frame, packets);
    case VideoCodecType::Mpeg4:
        return CutMpeg4(frame, packets);
    case VideoCodecType::H261:
        CutBare(frame, packets);
        return true;
    default:
        return false;
    }
}

bool RtpVideoPacketizer::CutH263(ByteView frame, RtpPacketList& packets) const {
    if (frame.size() < kH263PictureHeader) return false;
    const int sourceFormat = frame[4] >> 2 & 7;
    const int codingType = frame[4] >> 1 & 1;
    const std::array<uint8_t, 4> modeA{0, static_cast<uint8_t>(sourceFormat << 5 | codingType << 4), 0, 0};
    while (!frame.empty())
        packets.push_back({modeA, modeA.size(), TakeFront(frame, m_MaxPayload)});
    return true;
}

bool RtpVideoPacketizer::CutH263Plus(ByteView frame, RtpPacketList& packets) const {
    if (frame.size() < kH263PictureHeader) return false;
    const size_t limit = m_MaxPayload - kShortPayloadHeader;
    while (!frame.empty()) {
        const size_t length = frame.size() <= limit ? limit : FindZeroPair(frame.first(limit));
        packets.push_back({{}, kShortPayloadHeader, TakeFront(frame, length)});
    }
    packets.front().header[0] = kH263PlusPictureBit;
    packets.front().data = packets.front().data.subspan(2);
    return true;
}

bool RtpVideoPacketizer::CutH264(ByteView frame, RtpPacketList& packets) const {
    while (!frame.empty()) {
        if (BeginsWith(frame, kLongStartCode)) {
            TakeFront(frame, std::size(kLongStartCode));
        } else if (BeginsWith(frame, kStartCode)) {
            TakeFront(frame, std::size(kStartCode));
        }
        const ByteView nalUnit = TakeFront(frame, FindStartCode(frame));
        if (frame.empty() && nalUnit.size() > m_MaxPayload) {
            Fragment(nalUnit, packets);
        } else if (!nalUnit.empty()) {
            packets.push_back({.data = nalUnit});
        }
    }
    return true;
}

void RtpVideoPacketizer::Fragment(ByteView nalUnit, RtpPacketList& packets) const {
    constexpr uint8_t kImportanceMask = 0x60;
    const uint8_t header = TakeFront(nalUnit, 1)[0];
    const auto indicator = static_cast<uint8_t>((header & kImportanceMask) | static_cast<uint8_t>(NalType::FragmentA));
    const auto type = static_cast<uint8_t>(header & kNalTypeMask);

    const size_t first = packets.size();
    while (!nalUnit.empty())
        packets.push_back(
            {{indicator, type}, kShortPayloadHeader, TakeFront(nalUnit, m_MaxPayload - kShortPayloadHeader)});
    packets[first].header[1] |= kFragmentStart;
    packets.back().header[1] |= kFragmentEnd;
}

bool RtpVideoPacketizer::CutMpeg4(ByteView frame, RtpPacketList& packets) const {
    if (!BeginsWith(frame, kStartCode)) return false;
    if (BeginsWith(frame, kMpeg4SequenceStart)) {
        const auto plane = std::ranges::search(frame, kMpeg4PlaneStart);
        if (plane.empty()) return false;
        packets.push_back({.data = TakeFront(frame, plane.begin() - frame.begin())});
    }
    CutBare(frame, packets);
    return true;
}

void RtpVideoPacketizer::CutBare(ByteView data, RtpPacketList& packets) const {
    while (!data.empty()) {
        const size_t length =
            data.size() <= m_MaxPayload ? data.size() : std::min(m_MaxPayload, data.size() - kMinPayload);
        packets.push_back({.data = TakeFront(data, length)});
    }
}

}  // namespace ilumerio
