#pragma once

#include <mutex>

#include "xAudio/mediapath/codecs/CodecManager.h"
#include "xAudio/mediapath/core/MediaPort.h"
#include "xAudio/mediapath/rtp/RateFeedback.h"
#include "xAudio/mediapath/rtp/RtpSession.h"
#include "xAudio/mediapath/rtp/TelephoneEvents.h"
#include "xAudio/mediapath/stream/MediaTransport.h"
#include "xAudio/mediapath/stream/PacketProtection.h"
#include "xAudio/mediapath/stream/Playout.h"
#include "xAudio/mediapath/stream/RecordingTap.h"

namespace ilumerio {

/// The RTP session of one call, as a port: frames put into it are sent, and frames taken from it were received.
/// Any thread may call; one lock covers everything.
class MediaStream final : public MediaPort, private MediaTransport::Listener {
public:
    /// Null when the codec or the protection cannot be set up.
    static std::unique_ptr<MediaStream> Create(const CodecManager& codecs, const StreamInfo& info,
                                               std::unique_ptr<MediaTransport> transport);

    /// For `Create`.
    MediaStream(const StreamInfo& info, std::unique_ptr<AudioCodec> codec, PacketProtection protection,
                std::unique_ptr<MediaTransport> transport);
    ~MediaStream() override;

    AudioStatus getFrame(AudioFrame& frame) override;
    AudioStatus putFrame(const AudioFrame& frame) override;
    void setArrivals(FrameArrivals* arrivals) override;
    bool shedSurplusFrame() override;

    void Pause(StreamDirection halves);
    void Resume(StreamDirection halves);

    /// A far end that holds the call wants nothing sent. Apart from our own pause, which does not change it.
    void SetPeerReceives(bool receives);

    AudioStatus SendDtmf(std::string_view digits);

    /// Takes the digits that have arrived.
    std::string GetDtmf();

private:
    bool OnRxRtp(std::span<uint8_t> datagram) override;
    void OnRxRtcp(ByteView datagram) override;
    void OnSourceChanged() override;

    void OnLossReport(ByteView payload);
    bool Receive(ByteView packet);

    void KeepAlive();
    void SendEvent(const TelephoneEventSender::Payload& event);
    void Send(const RtpHeader& header, ByteView payload);
    void SendRtcpIfDue(uint32_t timestamp);
    void Transmit();

    const StreamInfo m_Stream;
    FrameRateStepper m_FrameRate;  ///< For the transport's thread, outside the lock.

    std::mutex m_Mutex;
    std::unique_ptr<AudioCodec> m_Codec;
    PacketProtection m_Protection;
    RtcpSession m_Rtcp;
    std::optional<uint32_t> m_LastReportTimestamp;
    Bytes m_Packet;

    bool m_SendPaused = false;
    bool m_PeerReceives = true;
    RtpSession m_Rtp;
    TelephoneEventSender m_EventsOut;
    bool m_InTalkspurt = false;
    int m_KeepAliveCountdown = 0;
    const std::vector<int16_t> m_Silence;
    Bytes m_Payload;
    ByteWriter m_Writer;
    std::optional<RecordingTap> m_SentTap;  ///< Before SRTP and the header cipher.

    bool m_ReceivePaused = false;
    bool m_Playing = false;  ///< What arrives before the first frame is asked for would only be delay.
    std::optional<SeqTracker> m_Tracker;
    TelephoneEventReceiver m_EventsIn;
    Playout m_Playout;
    FrameArrivals* m_Arrivals = nullptr;
    std::optional<RecordingTap> m_ReceivedTap;  ///< Between the two.

    std::unique_ptr<MediaTransport> m_Transport;  ///< Last, so that its callbacks end first.
};

}  // namespace ilumerio
