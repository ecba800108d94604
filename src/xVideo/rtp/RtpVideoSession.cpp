/*
 * Gives one outgoing stream its RTP numbering. BeginFrame takes the time once per frame, and the
 * MakePacket calls after it share that timestamp while each uses up a sequence number, so
 * BeginFrame has to come before a frame's first packet.
 */
#include "xVideo/rtp/RtpVideoSession.h"

#include "platform/system/Random.h"
#include "xSRTP/SrtpSession.h"
#include "xUtil/ByteWriter.h"
#include "xVideo/rtp/RtpVideoPacket.h"

namespace ilumerio {
namespace {

using RtpTicks = std::chrono::duration<int64_t, std::ratio<1, 90000>>;

/// The lower half of the range, so that an SRTP receiver cannot miss the first wrap.
uint16_t RandomStart() {
    return RandomUInt32() & 0x7FFF;
}

}  // namespace

RtpVideoSession::RtpVideoSession(int payloadType, uint32_t ssrc)
    : m_PayloadType(payloadType & RtpVideoPacket::kPayloadTypeMask),
      m_Ssrc(ssrc),
      m_Sequence(RandomStart()),
      m_TimestampBase(RandomStart()) {}

void RtpVideoSession::BeginFrame() {
    const Clock::time_point now = Clock::now();
    if (!m_Start) m_Start = now;
    // Ticks of 90 kHz since the first frame: one that starts 40 ms later gets the base plus 3600.
    // The sum wraps at 32 bits.
    m_Timestamp = m_TimestampBase + static_cast<uint32_t>(std::chrono::duration_cast<RtpTicks>(now - *m_Start).count());
}

Bytes RtpVideoSession::MakePacket(const RtpVideoPayload& payload, bool marker) {
    ByteWriter packet(RtpVideoPacket::kHeaderSize + payload.headerSize + payload.data.size() +
                      SrtpSession::kMaxOverhead);
    packet.U8(RtpVideoPacket::kVersion2).U8(m_PayloadType | (marker ? RtpVideoPacket::kMarkerBit : 0));
    // The 16-bit counter goes from 65535 back to 0 by itself.
    packet.U16(m_Sequence++).U32(m_Timestamp).U32(m_Ssrc);
    return packet.Append(payload.Header()).Append(payload.data).Take();
}

}  // namespace ilumerio
