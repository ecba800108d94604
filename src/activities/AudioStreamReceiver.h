#pragma once

#include "activities/Activity.h"
#include "media/sound/PlaybackSession.h"

namespace ilumerio {

/// Connects to a `FileSender` and plays its sound file while it arrives.
class AudioStreamReceiver final : public Activity, private PlaybackListener {
public:
    AudioStreamReceiver(const ActivitySession& session, const std::string& device)
        : Activity(session), m_Session(this, device) {}
    ~AudioStreamReceiver() override { StopAndJoin(); }

    int64_t Progress() const override { return m_BytesRead; }
    void Stop() override;

private:
    void Run() override;
    void OnPlaybackEvent(ChannelEventCode code) override;

    PlaybackSession m_Session;
    std::atomic<int64_t> m_BytesRead = 0;
};

}  // namespace ilumerio
