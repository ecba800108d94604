#pragma once

#include "activities/Activity.h"
#include "media/VideoPlayerManager.h"
#include "xUtil/sync/Waits.h"

namespace ilumerio {

class PeerSourceFilter;
class VideoPlayer;
enum class MediaKind : uint8_t;

/// Connects to a `FileSender` and plays its film while it arrives.
class VideoStreamReceiver final : public Activity {
public:
    static constexpr size_t kWindowSize = 10485766;

    VideoStreamReceiver(const ActivitySession& session, WindowPlacement placement, std::string speakerDevice)
        : Activity(session), m_Placement(placement), m_SpeakerDevice(std::move(speakerDevice)) {}
    ~VideoStreamReceiver() override { StopAndJoin(); }

    int64_t Progress() const override { return m_BytesReceived; }
    void Stop() override;

private:
    void Run() override;
    void Receive(PeerSourceFilter& source);

    /// On a second thread, since opening waits for what `Receive` stores.
    void Play(PeerSourceFilter& source, VideoPlayer& player, MediaKind kind);

    const WindowPlacement m_Placement;
    const std::string m_SpeakerDevice;
    std::atomic<int64_t> m_BytesReceived = 0;
    SyncEvent m_Stopped;
};

}  // namespace ilumerio
