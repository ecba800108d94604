/*
 * Sets up a stream from its codec, protection and transport, and holds the switches that the
 * sending and receiving paths consult under the same lock. Pausing, the peer's hold and queued
 * digits only change state here; putFrame and getFrame act on it when they are next called.
 */
#include "xAudio/mediapath/stream/MediaStream.h"

namespace ilumerio {
namespace {

// Sizes both m_Writer and m_Packet, so it includes the SRTP overhead that Protect may add to a
// finished packet.
constexpr size_t kMaxPacket = RtpHeader::kSize + AudioCodec::kMaxPayload + SrtpSession::kMaxOverhead;

}  // namespace

std::unique_ptr<MediaStream> MediaStream::Create(const CodecManager& codecs, const StreamInfo& info,
                                                 std::unique_ptr<MediaTransport> transport) {
    auto codec = codecs.AllocCodec(info.codec);
    auto protection = PacketProtection::Create(info);
    // Either failure also destroys the transport, which this call already owns.
    if (!codec || !protection) return nullptr;
    return std::make_unique<MediaStream>(info, std::move(codec), std::move(*protection), std::move(transport));
}

MediaStream::MediaStream(const StreamInfo& info, std::unique_ptr<AudioCodec> codec, PacketProtection protection,
                         std::unique_ptr<MediaTransport> transport)
    : MediaPort({{info.codec.info.clockRate, info.codec.info.channelCount, info.codec.samplesPerFrame()}, "stream"}),
      m_Stream(info),
      m_Codec(std::move(codec)),
      m_Protection(std::move(protection)),
      m_Rtcp(info.ssrc),
      m_Rtp(info.ssrc),
      m_Silence(info.codec.samplesPerFrame()),
      m_Payload(AudioCodec::kMaxPayload),
      m_Writer(kMaxPacket),
      m_Playout(*m_Codec, info),
      m_Transport(std::move(transport)) {
    m_Packet.reserve(kMaxPacket);
    if (info.recording) {
        m_SentTap.emplace(info, AsText(info.protection.txKey));
        m_ReceivedTap.emplace(info, "");
    }
    // Comes after the taps are in place, since the transport's thread may call back from here on.
    m_Transport->Attach(*this);
}

MediaStream::~MediaStream() = default;

void MediaStream::Pause(StreamDirection halves) {
    const std::lock_guard lock(m_Mutex);
    if (Includes(halves, StreamDirection::Send)) m_SendPaused = true;
    if (Includes(halves, StreamDirection::Receive)) {
        m_ReceivePaused = true;
        m_Playout.Forget();
    }
}

/// What gathered while the receiver was paused is stale, and goes. A receiver that was playing keeps what it holds:
/// unmuting resumes both halves, and emptying its buffer then would cut a hole into the far end's speech.
void MediaStream::Resume(StreamDirection halves) {
    const std::lock_guard lock(m_Mutex);
    // Tested before the flag is cleared below. It also applies when only sending resumes, and the
    // receiver then stays paused.
    if (m_ReceivePaused) m_Playout.Forget();
    if (Includes(halves, StreamDirection::Send)) m_SendPaused = false;
    if (Includes(halves, StreamDirection::Receive)) m_ReceivePaused = false;
}

void MediaStream::SetPeerReceives(bool receives) {
    const std::lock_guard lock(m_Mutex);
    m_PeerReceives = receives;
}

AudioStatus MediaStream::SendDtmf(std::string_view digits) {
    // SendEvent relies on this payload type being set, so digits are refused here before they can
    // be queued.
    if (!m_Stream.txEventPayloadType) return AudioStatus::NoEventPayloadType;
    const std::lock_guard lock(m_Mutex);
    return m_EventsOut.Queue(digits);
}

std::string MediaStream::GetDtmf() {
    const std::lock_guard lock(m_Mutex);
    return m_EventsIn.Take();
}

}  // namespace ilumerio
