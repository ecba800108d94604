#pragma once

#include <optional>

#include "platform/system/Clock.h"
#include "xVideo/rtp/RtpVideoPacketizer.h"

namespace ilumerio {

/// The numbering of one sent stream: it puts the RTP header in front of each payload.
class RtpVideoSession {
public:
    RtpVideoSession(int payloadType, uint32_t ssrc);

    /// Stamps the packets that follow with the present time.
    void BeginFrame();
    Bytes MakePacket(const RtpVideoPayload& payload, bool marker);

private:
    uint8_t m_PayloadType;
    uint32_t m_Ssrc;
    uint16_t m_Sequence;
    uint32_t m_TimestampBase;
    uint32_t m_Timestamp = 0;
    std::optional<Clock::time_point> m_Start;
};

}  // namespace ilumerio
