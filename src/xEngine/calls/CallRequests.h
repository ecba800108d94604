#pragma once

#include <optional>
#include <string>

#include "model/CallCollabInfo.h"
#include "model/CallMedia.h"
#include "xEngine/calls/Conference.h"
#include "xEngine/events/EngineEventType.h"

/// Work on calls that is queued for the engine thread. A request names its call, which may be gone when it runs.
namespace ilumerio {

enum class CallActionCode {
    DropMediaPath = 0,
    HoldChannel = 1,
    ResumeChannel = 2,
    CutCallPath = 3,  ///< Opens the path.
    MuteChannel = 4,
    UnmuteChannel = 5,
    SendDigit = 6,
    SetSpeakerVolume = 7,
    SetMicVolume = 8,
    PlayMusicOnHold = 9,
    JoinCalls = 10,
    RecordCall = 11,
    PeerHeld = 12,  ///< Nothing more is sent to the far end, until `PeerResumed`.
    PeerResumed = 13,
};

enum class RecordingOperation { Start = 3, Stop = 4, Pause = 5, Resume = 6 };

/// Why a recording stops by itself.
enum class RecordingFault { None, NotWritten, DiskFull };

/// One operation on the audio engine. They run in the order posted.
struct CallActionEvent final : EngineEvent {
    explicit CallActionEvent(CallActionCode action, std::string callId = {})
        : EngineEvent(EngineEventType::CallAction), Action(action), CallId(std::move(callId)) {}

    CallActionCode Action;
    std::string CallId;     ///< The action is on the channel that this call has when it runs.
    CallMedia Media;        ///< Without a call id, the stream to act on: one that its call has given up.
    bool NotifyUi = false;  ///< After opening or dropping the path, the UI does the same for the video.
    char Digit = 0;
    int Volume = 0;  ///< In percent.
    bool MusicOn = false;
    RecordingOperation SubOperation = RecordingOperation::Stop;
    std::string FilePath;
    RecordingFault Fault = RecordingFault::None;  ///< With a stop: the recording's file could take no more.
};

/// The user answers an offered call, or with `Request` an offered session.
struct AcceptSessionEvent final : EngineEvent {
    explicit AcceptSessionEvent(std::string callId)
        : EngineEvent(EngineEventType::AcceptSession), CallId(std::move(callId)) {}

    std::string CallId;
    std::optional<VideoWindowLayout> Layout;
    std::optional<SessionRequest> Request;
    bool Answer = true;  ///< False after a hand-off, when the dialog is established already.
};

struct EndSessionMessage final : EngineEvent {
    EndSessionMessage(std::string callId, bool notify)
        : EngineEvent(EngineEventType::EndSession), CallId(std::move(callId)), Notify(notify) {}

    std::string CallId;
    bool Notify;
};

/// The peer no longer answers: its calls end as if it had hung up, and its group chats as if it had left.
struct PeerLostMessage final : EngineEvent {
    explicit PeerLostMessage(std::string sipId) : EngineEvent(EngineEventType::PeerLost), SipId(std::move(sipId)) {}

    std::string SipId;
};

enum class ConferenceOperation { StartLeg = 0, EndLeg = 1 };

struct ConferenceEvent final : EngineEvent {
    ConferenceEvent(ConferenceOperation operation, const ConferenceEntry& conference, const ConferenceParty& party)
        : EngineEvent(EngineEventType::Conference),
          Operation(operation),
          ConferenceId(conference.ConferenceId),
          CallId(party.CallId) {}

    ConferenceOperation Operation;
    std::string ConferenceId;
    std::string CallId;
};

struct VideoStreamEndedMessage final : EngineEvent {
    explicit VideoStreamEndedMessage(std::string callId)
        : EngineEvent(EngineEventType::VideoStreamEnded), CallId(std::move(callId)) {}

    std::string CallId;
};

/// Restarts a share whose peer has moved.
struct ResetMediaMessage final : EngineEvent {
    static constexpr char kAppShare[] = "appshare";  ///< The only feature that is ever restarted.

    ResetMediaMessage(std::string feature, std::string callId)
        : EngineEvent(EngineEventType::ResetMedia), Feature(std::move(feature)), CallId(std::move(callId)) {}

    std::string Feature;
    std::string CallId;
};

}  // namespace ilumerio
