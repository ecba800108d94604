#pragma once

#include "activities/Activity.h"
#include "media/sound/MediaFileInfo.h"
#include "media/sound/PlaybackSession.h"
#include "xUtil/sync/Guarded.h"

namespace ilumerio {

/// Connects to a `FileSender` and plays its sound file while it arrives.
class AudioStreamReceiver final : public Activity, private PlaybackListener {
public:
    AudioStreamReceiver(const ActivitySession& session, const std::string& device)
        : Activity(session), m_Session(this, device) {}
    ~AudioStreamReceiver() override { StopAndJoin(); }

    int64_t Progress() const override { return m_BytesRead; }
    void Stop() override;

    /// Empty texts until the stream's header has come, and for a WAV file.
    TrackTags GetStreamInfo() const { return m_Info.Get(); }

private:
    void Run() override;
    void OnPlaybackEvent(ChannelEventCode code) override;

    PlaybackSession m_Session;
    std::atomic<int64_t> m_BytesRead = 0;
    Guarded<TrackTags> m_Info;
};

}  // namespace ilumerio
