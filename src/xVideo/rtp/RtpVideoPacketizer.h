#pragma once

#include <array>
#include <vector>

#include "xVideo/VideoTypes.h"

namespace ilumerio {

inline constexpr size_t kMaxVideoPayload = 1360;
inline constexpr size_t kMaxVideoFrame = 131072;

/// What follows the RTP header in one packet: a payload header, and a piece of the frame.
struct RtpVideoPayload {
    std::array<uint8_t, 4> header{};
    size_t headerSize = 0;
    ByteView data;

    ByteView Header() const { return ByteView(header).first(headerSize); }
};

/// The packets of one frame. The last carries the marker.
using RtpPacketList = std::vector<RtpVideoPayload>;

/// Cuts frames into the payloads of docs/protocols.md, without copying them.
class RtpVideoPacketizer {
public:
    static constexpr size_t kMaxPackets = 128;

    explicit RtpVideoPacketizer(VideoCodecType codec, size_t maxPayload = kMaxVideoPayload)
        : m_Codec(codec), m_MaxPayload(maxPayload) {}

    /// False, with no packet, for a frame that is malformed or too long. The packets point into `frame`.
    bool Packetize(ByteView frame, RtpPacketList& packets) const;

private:
    bool Cut(ByteView frame, RtpPacketList& packets) const;
    bool CutH263(ByteView frame, RtpPacketList& packets) const;
    bool CutH263Plus(ByteView frame, RtpPacketList& packets) const;
    bool CutH264(ByteView frame, RtpPacketList& packets) const;
    bool CutMpeg4(ByteView frame, RtpPacketList& packets) const;
    void CutBare(ByteView data, RtpPacketList& packets) const;
    void Fragment(ByteView nalUnit, RtpPacketList& packets) const;

    VideoCodecType m_Codec;
    size_t m_MaxPayload;
};

}  // namespace ilumerio
