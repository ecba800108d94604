#pragma once

#include <functional>

#include "media/VideoPlayerManager.h"
#include "media/video/MediaKind.h"
#include "platform/graph/Graph.h"
#include "platform/graph/VideoSink.h"
#include "platform/graph/files/Demuxer.h"

namespace ilumerio {

/// Plays one film in a rectangle of a window. One thread opens, starts and stops it; `Abort` and `SetBuffering` are
/// for any. It reports on that thread and on its own.
class VideoPlayer {
public:
    using Notify = std::function<void(ChannelEventCode)>;

    VideoPlayer(Notify notify, std::string speakerDevice);
    ~VideoPlayer() { Stop(); }

    bool Open(const std::string& url, VideoSourceKind kind);

    /// `source` must outlive the player, and be aborted before the player is stopped.
    bool Open(graph::ByteSource& source, MediaKind kind);

    bool Start(const WindowPlacement& placement);

    /// Goes on after `Stop`, from about where it was. False while it plays.
    bool Resume();
    void Stop();

    /// Makes an `Open` give up.
    void Abort() { m_Demuxer.SetAborted(true); }

    /// Holds the film while its source waits for data.
    void SetBuffering(bool buffering);

    graph::MediaTime Duration() const { return m_Demuxer.Duration(); }

private:
    bool BuildGraph();
    bool Play();

    const Notify m_Notify;
    const std::string m_SpeakerDevice;
    graph::Demuxer m_Demuxer;
    graph::Graph m_Graph{graph::Graph::Timing::Clocked};
    graph::VideoSink* m_Screen = nullptr;
    std::atomic<bool> m_Ended = false;
};

}  // namespace ilumerio
