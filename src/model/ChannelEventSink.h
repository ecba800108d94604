#pragma once

#include <string>

namespace ilumerio {

enum class ChannelEventCode {
    // Desktop and application sharing.
    ShareStarted = 1,
    ShareEnded = 2,
    ShareFailed = 3,
    CaptureFailed = 4,
    PartyConnected = 6,
    PartyCaptureStarted = 7,
    PartyClosed = 9,  ///< By the sharing side.
    NoSharedWindowLeft = 11,
    ViewerCreated = 12,

    // Senders and receivers of files, albums and streams.
    SendStarted = 13,
    SendFailed = 14,
    SendCompleted = 15,
    ReceiveStarted = 16,
    ReceiveFailed = 17,
    ReceiveCompleted = 18,
    Progress = 19,

    // Players.
    PlaybackStarted = 53,
    PlaybackFinished = 54,
    PlaybackStopped = 55,
    PlaybackFailed = 58,
    Buffering = 59,
    BufferingEnded = 60,
    VideoPresent = 65,

    /// The channel's name is "call id|picture name|stored path".
    AlbumPictureStored = 66,
};

/// Where shares, transfers and players report. They call on their own threads, so a sink only queues the report.
class ChannelEventSink {
public:
    virtual ~ChannelEventSink() = default;

    /// `channel` is a call id, a conference id or a player's name.
    virtual void OnChannelEvent(const std::string& channel, ChannelEventCode code) = 0;
};

}  // namespace ilumerio
