#pragma once

#include <memory>
#include <string>

#include "model/CallCollabInfo.h"
#include "model/ChannelEventSink.h"
#include "model/SpeakerSettings.h"

namespace ilumerio {

struct WindowPlacement {
    WindowHandle parent = 0;
    ViewArea area;
};

enum class VideoSourceKind {
    FileOrUrl = 1,
    Stream = 2,  ///< Network protocols only.
};

struct PlayRequest {
    std::string channel;  ///< "IPTV" or "VPROFILE".
    std::string url;
    WindowPlacement placement;
    VideoSourceKind kind = VideoSourceKind::Stream;
    SpeakerSettings speaker;
};

/// Runs one video player for each channel name. Any thread may call; the calls only queue the work.
class VideoPlayerManager {
public:
    /// The players report to `sink` under their channel's name. It must outlive the manager.
    static std::unique_ptr<VideoPlayerManager> Create(ChannelEventSink& sink);
    virtual ~VideoPlayerManager() = default;

    /// Replaces whatever the channel is playing or waiting to play. A request ends with one report: finished, stopped
    /// (also when the stop came while it was opening), or failed.
    virtual void Play(PlayRequest request) = 0;
    virtual void Stop(const std::string& channel) = 0;
};

}  // namespace ilumerio
