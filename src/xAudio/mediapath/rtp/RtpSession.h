#pragma once

#include "platform/system/Random.h"
#include "xAudio/mediapath/rtp/RtpPacket.h"

namespace ilumerio {

/// The numbering of the packets that we send.
class RtpSession {
public:
    explicit RtpSession(uint32_t ssrc) : m_Ssrc(ssrc) {}

    /// Once for every frame, sent or not, and before its header is made.
    void Advance(size_t samples) { m_Timestamp += static_cast<uint32_t>(samples); }
    uint32_t Timestamp() const { return m_Timestamp; }

    RtpHeader NextHeader(int payloadType, bool marker) { return NextHeader(payloadType, marker, m_Timestamp); }

    /// For a packet that belongs to an earlier instant, as every packet of a telephone event does.
    RtpHeader NextHeader(int payloadType, bool marker, uint32_t timestamp) {
        return {payloadType, marker, ++m_Sequence, timestamp, m_Ssrc};
    }

private:
    const uint32_t m_Ssrc;
    uint32_t m_Timestamp = 0;

    /// In the lower half, so that an SRTP receiver that misses the first packets still guesses the roll-over right.
    uint16_t m_Sequence = static_cast<uint16_t>(RandomUInt32() % 0x8000);
};

}  // namespace ilumerio
