#pragma once

#include <string>

#include "model/CallCollabInfo.h"
#include "model/ChannelEventSink.h"
#include "xEngine/events/EngineEventType.h"

namespace ilumerio {

/// For the engine: a report of a share, a transfer or a player.
struct ChannelEventMessage final : EngineEvent {
    ChannelEventMessage(std::string name, ChannelEventCode code)
        : EngineEvent(EngineEventType::ChannelEvent), Name(std::move(name)), Code(code) {}

    std::string Name;
    ChannelEventCode Code;
};

/// For the engine.
struct RadioMessage final : EngineEvent {
    explicit RadioMessage(std::string url) : EngineEvent(EngineEventType::Radio), Url(std::move(url)) {}

    std::string Url;  ///< Empty to stop.
};

/// For the UI.
struct FileTransferProgressMessage final : EngineEvent {
    FileTransferProgressMessage(std::string callId, int32_t progress, int32_t fileSize)
        : EngineEvent(EngineEventType::FileTransferProgress),
          CallId(std::move(callId)),
          Progress(progress),
          FileSize(fileSize) {}

    std::string CallId;
    int32_t Progress;
    int32_t FileSize;
};

/// For the UI.
struct StreamingProgressMessage final : EngineEvent {
    StreamingProgressMessage(std::string remoteSipId, std::string callId, int32_t progress, int32_t fileSize,
                             CollabType kind)
        : EngineEvent(EngineEventType::StreamingProgress),
          RemoteSipId(std::move(remoteSipId)),
          CallId(std::move(callId)),
          Progress(progress),
          FileSize(fileSize),
          Kind(kind) {}

    std::string RemoteSipId;
    std::string CallId;
    int32_t Progress;
    int32_t FileSize;
    CollabType Kind;
};

/// For the UI: a picture of a shared album has been stored.
struct AlbumShareStatusMessage final : EngineEvent {
    AlbumShareStatusMessage(std::string pictureName, std::string callId, std::string path)
        : EngineEvent(EngineEventType::AlbumShareStatus),
          PictureName(std::move(pictureName)),
          CallId(std::move(callId)),
          Path(std::move(path)) {}

    std::string PictureName;
    std::string CallId;
    std::string Path;
};

/// For the UI: the player of that name has reached the end.
struct VideoProfileMessage final : EngineEvent {
    explicit VideoProfileMessage(std::string name)
        : EngineEvent(EngineEventType::VideoProfile), Name(std::move(name)) {}

    std::string Name;
};

/// How the station that the user chose is doing.
enum class RadioState { Connecting, Buffering, Playing, Unreachable, NoSpeaker, Ended };

/// For the UI.
struct RadioStateMessage final : EngineEvent {
    explicit RadioStateMessage(RadioState state) : EngineEvent(EngineEventType::RadioState), State(state) {}

    RadioState State;
};

/// For the UI: the player of that name could not play what it was given.
struct PlaybackFailedMessage final : EngineEvent {
    explicit PlaybackFailedMessage(std::string name)
        : EngineEvent(EngineEventType::PlaybackFailed), Name(std::move(name)) {}

    std::string Name;
};

}  // namespace ilumerio
