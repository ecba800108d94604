#include "xEngine/playback/RadioReporter.h"

#include "xEngine/UiChannel.h"
#include "xEngine/events/ChannelEvents.h"

namespace ilumerio {

void RadioReporter::OnTuning() {
    m_Playing = false;
    m_Ui->Post(std::make_unique<RadioStateMessage>(RadioState::Connecting));
}

void RadioReporter::OnStreamInfo(const IcyStreamInfo&) {
    m_Ui->Post(std::make_unique<RadioStateMessage>(RadioState::Buffering));
}

void RadioReporter::OnPlaybackEvent(ChannelEventCode code) {
    switch (code) {
    case ChannelEventCode::PlaybackStarted:
        m_Playing = true;
        return m_Ui->Post(std::make_unique<RadioStateMessage>(RadioState::Playing));
    case ChannelEventCode::PlaybackFailed:
        // Once the station has been heard, only the speaker can have failed.
        return m_Ui->Post(std::make_unique<RadioStateMessage>(m_Playing.exchange(false) ? RadioState::NoSpeaker
                                                                                        : RadioState::Unreachable));
    case ChannelEventCode::PlaybackFinished:
        // A station never ends by itself: it has gone quiet, or closed the connection. After a failure this follows.
        if (m_Playing.exchange(false)) m_Ui->Post(std::make_unique<RadioStateMessage>(RadioState::Ended));
        return;
    default:
        // A stop is the user's own, who knows of it.
        return;
    }
}

}  // namespace ilumerio
