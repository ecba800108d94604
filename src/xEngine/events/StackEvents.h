#pragma once

#include <optional>
#include <string>

#include "xEngine/events/EngineEventType.h"
#include "xSip/stack/StackCallback.h"

namespace ilumerio {

/// For the engine: a peer offers a call or a session.
struct CallArrivedMessage final : EngineEvent {
    CallArrivedMessage(std::string callId, SessionDescription&& offer)
        : EngineEvent(EngineEventType::Session), CallId(std::move(callId)), Offer(std::move(offer)) {}

    std::string CallId;
    SessionDescription Offer;
};

/// For the engine.
struct CallStatusMessage final : EngineEvent {
    CallStatusMessage(std::string callId, CallStatusCode status, std::optional<SessionDescription> description = {},
                      std::string message = {})
        : EngineEvent(EngineEventType::CallStatus),
          CallId(std::move(callId)),
          Status(status),
          Description(std::move(description)),
          Message(std::move(message)) {}

    std::string CallId;
    CallStatusCode Status;
    std::optional<SessionDescription> Description;
    std::string Message;  ///< The target of a requested transfer.
};

/// For the engine: a call has lost a medium.
struct VideoRemovedMessage final : EngineEvent {
    VideoRemovedMessage(std::string callId, std::string medium, bool addingFailed)
        : EngineEvent(EngineEventType::VideoRemoved),
          CallId(std::move(callId)),
          Medium(std::move(medium)),
          AddingFailed(addingFailed) {}

    std::string CallId;
    std::string Medium;
    bool AddingFailed;  ///< Our attempt to add the medium failed.
};

/// For the engine: the SRTP keys of our answer.
struct CallKeysMessage final : EngineEvent {
    CallKeysMessage(std::string callId, CryptoInfo audio, CryptoInfo video)
        : EngineEvent(EngineEventType::CallKeys),
          CallId(std::move(callId)),
          Audio(std::move(audio)),
          Video(std::move(video)) {}

    std::string CallId;
    CryptoInfo Audio;
    CryptoInfo Video;
};

/// A request that waits for a decision, or the answer to one of ours.
struct PendingRequestMessage final : EngineEvent {
    PendingRequestMessage(std::string name, std::string key, int32_t code = -1)
        : EngineEvent(EngineEventType::PendingRequest), Name(std::move(name)), Key(std::move(key)), Code(code) {}

    std::string Name;
    std::string Key;  ///< The SIP stack's name for the request.
    int32_t Code;     ///< A SIP status, or -1 while there is none.
};

/// For the UI: the messages that wait at the provider.
struct MessageSummaryMessage final : EngineEvent {
    explicit MessageSummaryMessage(MessageSummary summary)
        : EngineEvent(EngineEventType::MessageSummary), Summary(std::move(summary)) {}

    MessageSummary Summary;
};

}  // namespace ilumerio
