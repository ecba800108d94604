#pragma once

#include <deque>

#include "xVideo/VideoTypes.h"
#include "xVideo/rtp/RtpVideoPacket.h"

namespace ilumerio {

/// Puts received packets in order and joins them into frames for the decoder. There is no jitter buffer: a marker, or
/// a packet of another frame, releases the oldest frame at once, gaps or not. For one thread.
class RtpVideoFrameAssembler {
public:
    explicit RtpVideoFrameAssembler(VideoCodecType codec) : m_Codec(codec) {}

    /// Duplicates are dropped. So is everything queued, when it has grown beyond any real frame.
    void Insert(RtpVideoPacket packet);

    /// Call until it gives nothing. It gives nothing before a frame with which a decoder can begin.
    std::optional<Bytes> GetFrame();
    void Clear();

private:
    using Packets = std::vector<RtpVideoPacket>;

    /// Empty while the oldest frame may still grow.
    Packets TakeOldestFrame();
    static void DropBrokenFragmentRuns(Packets& packets);
    bool CheckStreamStart(const RtpVideoPacket& first);
    void AppendPayload(ByteView payload, Bytes& frame) const;

    VideoCodecType m_Codec;
    std::deque<RtpVideoPacket> m_Queue;
    size_t m_QueuedBytes = 0;
    bool m_Started = false;
};

}  // namespace ilumerio
