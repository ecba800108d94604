#include "xAudio/mediapath/stream/MediaStream.h"

namespace ilumerio {
namespace {

constexpr int kG729PayloadType = 18;
constexpr int kFramesPerKeepAlive = 50;
constexpr int kEventEndRepeats = 3;

}  // namespace

AudioStatus MediaStream::putFrame(const AudioFrame& frame) {
    const std::lock_guard lock(m_Mutex);
    // A far end that holds the call takes any datagram on its media port for media, even the keep-alive.
    if (!m_PeerReceives) return AudioStatus::Ok;
    if (m_SendPaused) {
        KeepAlive();
        return AudioStatus::Ok;
    }

    m_Rtp.Advance(m_Silence.size());
    const auto event = m_EventsOut.Next(m_Rtp.Timestamp());
    if (m_Stream.direction != StreamDirection::Receive) SendRtcpIfDue(m_Rtp.Timestamp());

    if (event) {
        SendEvent(*event);
        return AudioStatus::Ok;
    }
    const SampleView samples = frame.type == FrameType::Audio ? SampleView(frame.samples) : m_Silence;
    if (const size_t size = m_Codec->encode(samples, m_Payload)) {
        const bool marker = !std::exchange(m_InTalkspurt, true);
        Send(m_Rtp.NextHeader(m_Stream.sendPayloadType, marker), ByteView(m_Payload).first(size));
    } else {
        m_InTalkspurt = false;
    }
    return AudioStatus::Ok;
}

/// One byte now and then holds a NAT open. A relay could not route it.
void MediaStream::KeepAlive() {
    if (m_Stream.sendPayloadType == kG729PayloadType || !m_Stream.protection.sendPrefix.empty()) return;
    if (--m_KeepAliveCountdown > 0) return;
    m_KeepAliveCountdown = kFramesPerKeepAlive;
    m_Transport->SendRtp({}, std::array<uint8_t, 1>{});
}

/// RFC 4733 2.5.1: one timestamp for the whole key press, the marker on its first packet, and the end told three times
/// over, each a packet of its own so that a receiver that counts or checks for replays takes all three.
void MediaStream::SendEvent(const TelephoneEventSender::Payload& event) {
    m_InTalkspurt = true;
    for (int i = 0; i < (event.ends ? kEventEndRepeats : 1); ++i)
        Send(m_Rtp.NextHeader(*m_Stream.txEventPayloadType, event.first && i == 0, event.timestamp), event.bytes);
}

void MediaStream::Send(const RtpHeader& header, ByteView payload) {
    m_Writer.Clear();
    header.Encode(m_Writer);
    const ByteView packet = m_Writer.Append(payload).View();
    if (m_SentTap) m_SentTap->Forward(packet);

    m_Packet.assign(packet.begin(), packet.end());
    if (!m_Protection.Protect(m_Packet)) return;
    Transmit();
    m_Rtcp.CountSent(payload.size());
}

void MediaStream::SendRtcpIfDue(uint32_t timestamp) {
    if (!m_LastReportTimestamp) m_LastReportTimestamp = timestamp;
    if (timestamp - *m_LastReportTimestamp < static_cast<uint32_t>(info().clockRate)) return;

    if (m_Stream.rateFeedback) {
        const auto loss = m_Rtcp.BuildLossReport();
        if (!loss) return;
        m_Writer.Clear();
        RateFeedbackReport::Encode(*loss, m_Writer);
        m_Packet.assign(m_Writer.View().begin(), m_Writer.View().end());
        Transmit();
    }
    m_LastReportTimestamp = timestamp;
    if (const auto report = m_Rtcp.BuildReport()) m_Transport->SendRtcp(*report);
}

void MediaStream::Transmit() {
    m_Protection.EncryptHeader(m_Packet);
    m_Transport->SendRtp(m_Stream.protection.sendPrefix, m_Packet);
}

}  // namespace ilumerio
