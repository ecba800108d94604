#pragma once

#include <map>
#include <string>

#include "model/CallCollabInfo.h"
#include "platform/graph/CameraFault.h"
#include "xEngine/calls/Conference.h"
#include "xEngine/events/EngineEventType.h"

/// What the user interface is told about calls. Events carry copies, never a call's record.
namespace ilumerio {

enum class SessionCode {
    CallEnded = 0,
    AudioConnected = 1,
    AudioOffered = 2,
    CallHeld = 3,
    CallUnheld = 4,
    VideoConnected = 5,
    VideoOffered = 6,
    SessionOffered = 7,
    SessionStarted = 8,
    SessionEnded = 9,
    PartyJoined = 10,
    PartyLeft = 11,
    ConferenceEnded = 12,
    VideoConferenceOffered = 13,
    VideoPartyLeft = 14,
    TransferFailed = 15,
    BeingTransferred = 16,
    SessionRejected = 17,
    SessionCancelled = 18,
    VideoDropped = 19,
    RecordingFailed = 20,  ///< The call's recording could not be started, or stopped: its file cannot be written.
};

/// A change in a call, a session or a conference.
struct SessionEvent final : EngineEvent {
    SessionEvent(SessionCode code, std::string callId, CollabType service = CollabType::Call)
        : EngineEvent(EngineEventType::Session), CallId(std::move(callId)), Code(code), Service(service) {}

    std::string CallId;
    SessionCode Code;
    std::string From;  ///< The peer. With `VideoDropped`, "true" unless the user asked for it.
    CollabType Service;
    ShareInfo Share;

    std::string ConferenceId;
    std::string PartyStatus;  ///< "joined" or "left".
    ConferenceKind ConfSession = ConferenceKind::None;
    std::map<int, std::string> ConfParties;  ///< SIP ids by position.

    std::string TransferCallId;  ///< With `BeingTransferred`, the call that replaces this one.
    std::string TransferSipId;

    bool Flag = false;      ///< The offered call is a leg of the caller's audio conference.
    bool ConfFlag = false;  ///< The video conference asks to be joined without a question.
    bool PeerLost = false;  ///< With an end: the peer stopped answering, or the session's connection to it broke.
    bool DiskFull = false;  ///< With the end of a file transfer or a failed recording: there was no room for the file.
    bool Unplayable = false;  ///< With the end of a film's stream: the receiving side could not play it.
};

/// The call goes on without video: `failed` unless the user asked for that.
inline SessionEvent VideoDroppedNotice(const std::string& callId, bool failed) {
    SessionEvent notice(SessionCode::VideoDropped, callId);
    if (failed) notice.From = "true";
    return notice;
}

enum class UIHelperMode {
    MediaAssist = 0,     ///< Call `xEngine::MediaAssist` once the call's window exists.
    CloseVideoCall = 1,  ///< Drop every video path: the video call has ended.
    ShowVideo = 2,
    DropVideoPath = 3,
    StopDeviceUse = 4,  ///< A call took the devices from a test or a recording.
};

/// A media step that needs a window, and therefore the UI thread.
struct UIHelperMessage final : EngineEvent {
    UIHelperMessage(std::string callId, UIHelperMode mode)
        : EngineEvent(EngineEventType::UIHelper), CallId(std::move(callId)), Mode(mode) {}

    std::string CallId;
    UIHelperMode Mode;
};

enum class CallStateMode { AudioCall = 1, VideoCall = 2, Share = 3, VideoReattached = 5 };

/// A call goes on after a hand-off, ours or the peer's.
struct CallStateMessage final : EngineEvent {
    CallStateMessage(std::string callId, std::string sipId, CallStateMode mode)
        : EngineEvent(EngineEventType::CallState), CallId(std::move(callId)), SipId(std::move(sipId)), Mode(mode) {}

    std::string CallId;
    std::string SipId;
    bool Voice = false;
    ilumerio::ShareMode ShareMode = ShareMode::None;
    CallStateMode Mode;
};

/// Two calls became an audio conference.
struct ConferenceUpdateMessage final : EngineEvent {
    ConferenceUpdateMessage(std::string conferenceId, std::map<std::string, std::string> parties)
        : EngineEvent(EngineEventType::ConferenceUpdate),
          ConferenceId(std::move(conferenceId)),
          Parties(std::move(parties)) {}

    std::string ConferenceId;
    std::map<std::string, std::string> Parties;  ///< SIP ids by call id.
};

struct CallLogEvent final : EngineEvent {
    explicit CallLogEvent(std::string entry) : EngineEvent(EngineEventType::CallLog), Entry(std::move(entry)) {}

    std::string Entry;  ///< An XML fragment, already escaped.
};

/// Something about a buddy changed. On the engine's own queue, `TypeInfo` is the id of a video conference whose
/// parties must hear of it.
struct BuddyDataEvent final : EngineEvent {
    BuddyDataEvent(std::string from, std::string action, std::string typeInfo, std::string data)
        : EngineEvent(EngineEventType::BuddyData),
          From(std::move(from)),
          Action(std::move(action)),
          TypeInfo(std::move(typeInfo)),
          Data(std::move(data)) {}

    std::string From;
    std::string Action;
    std::string TypeInfo;
    std::string Data;
};

/// A video call or conference goes on without the user's own picture.
struct CameraFaultMessage final : EngineEvent {
    explicit CameraFaultMessage(graph::CameraFault fault) : EngineEvent(EngineEventType::CameraFault), Fault(fault) {}

    graph::CameraFault Fault;
};

/// The peer of a one-to-one video call sends no picture: it has no camera, or hides itself.
struct SilentPeerMessage final : EngineEvent {
    SilentPeerMessage() : EngineEvent(EngineEventType::SilentPeer) {}
};

/// The sound devices stopped working while they were in use; a call goes on, but nobody is heard.
struct SoundFaultMessage final : EngineEvent {
    SoundFaultMessage() : EngineEvent(EngineEventType::SoundFault) {}
};

/// An ended call left a recording that the user may save.
struct VideoRecordingMessage final : EngineEvent {
    VideoRecordingMessage(std::string mySipId, std::string callId, std::string buddySipId)
        : EngineEvent(EngineEventType::VideoRecording),
          MySipId(std::move(mySipId)),
          CallId(std::move(callId)),
          BuddySipId(std::move(buddySipId)) {}

    std::string MySipId;
    std::string CallId;
    std::string BuddySipId;
    bool ExportFailed = false;  ///< Offered again, since saving it did not succeed.
};

/// A recording has been exported.
struct RecordingAddedMessage final : EngineEvent {
    RecordingAddedMessage(std::string time, std::string name)
        : EngineEvent(EngineEventType::RecordingAdded), Time(std::move(time)), Name(std::move(name)) {}

    std::string Time;
    std::string Name;
};

}  // namespace ilumerio
