#pragma once

#include <string>

#include "model/ChannelEventSink.h"

namespace ilumerio {

/// A station's "icy-" headers, each as it follows the colon.
struct IcyStreamInfo {
    std::string name;
    std::string genre;
    std::string url;
    std::string bitRate;
};

/// Hears a playback, on its own threads. It must not stop that playback from within a call.
class PlaybackListener {
public:
    virtual ~PlaybackListener() = default;

    /// One of the players' codes, or `ReceiveFailed` for a peer's stream that broke.
    virtual void OnPlaybackEvent(ChannelEventCode code) = 0;
    virtual void OnStreamTitle(const std::string& /*title*/) {}
    virtual void OnStreamInfo(const IcyStreamInfo& /*info*/) {}
};

}  // namespace ilumerio
