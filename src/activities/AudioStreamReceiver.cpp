/*
 * Reads the sender's header, waits for a first stretch of sound, and plays the file as it arrives,
 * passing the player's events on as the activity's own.
 */
#include "activities/AudioStreamReceiver.h"

#include "media/sound/PeerStreamSource.h"
#include "network/rudp/StreamHeader.h"

namespace ilumerio {

void AudioStreamReceiver::Stop() {
    Activity::Stop();
    m_Session.Stop();
}

void AudioStreamReceiver::OnPlaybackEvent(ChannelEventCode code) {
    if (code == ChannelEventCode::Progress) return ReportProgress();
    Report(code);
}

void AudioStreamReceiver::Run() {
    const auto header = m_Connection.Connect() ? StreamHeader::Read(m_Connection) : std::nullopt;
    // A file smaller than the buffer is waited for only up to its own size, since no more will
    // come.
    if (!header || !m_Connection.WaitAvailable(std::min<uint64_t>(header->fileSize, PeerStreamSource::kBufferSize))) {
        return ReportLoss(ChannelEventCode::ReceiveFailed);
    }
    const auto openSource = [&](PlaybackListener& listener) {
        return std::make_unique<PeerStreamSource>(m_Connection, header->fileSize, m_BytesRead, listener);
    };
    m_Session.Play({{static_cast<SoundFileType>(header->media[0])}, openSource}, false);
}

}  // namespace ilumerio
