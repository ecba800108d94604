#pragma once

#include <optional>
#include <string>

#include "model/CallCollabInfo.h"
#include "model/CallMedia.h"
#include "model/CallRelayInfo.h"
#include "model/SessionDescription.h"

namespace ilumerio {

/// Single bits, so that several can be counted through one mask.
enum class CallState {
    None = 0,
    Starting = 1,  ///< Outgoing, and the INVITE has not been handed to the SIP stack yet.
    Alerting = 2,
    Connected = 4,
    Held = 8,
};

enum class RecordingState { None = 0, Recording = 1, Paused = 2 };

/// One call or collaboration session, from its first INVITE to its last BYE.
struct CallRecord {
    std::string CallId;
    CallMedia A;  ///< A call's audio; a session's data.
    CallMedia V;  ///< A call's video; a session's voice.
    CallState State = CallState::None;
    bool Muted = false;
    bool Incoming = false;
    bool HasVideo = false;
    std::string RemoteSipId;
    std::string ToneId;  ///< The ringing or ringback tone that is playing, if any.
    CallCollabInfo Collab;
    std::string LinkedCallId;
    bool EarlyMedia = false;  ///< The audio path was opened before the call connected.
    std::string TransferTarget;
    bool TransferPending = false;
    std::string ReferringCallId;  ///< The call whose peer asked us to place this one.
    bool MusicOnHold = false;
    bool PeerHolds = false;  ///< A far end on the dial-out account wants none of our media.
    CallRelayInfo P2P;
    std::string StartTime;
    std::optional<uint64_t> ConnectedAtMs;
    bool LogStarted = false;
    ilumerio::RecordingState RecordingState = RecordingState::None;
    std::string RecordingPath;
    bool SessionHasVoice = false;
    std::string SdpAttributes;  ///< The extra SDP lines of a conference leg.
    bool CallWaiting = false;
    std::optional<SessionDescription> RemoteSdp;
    /// The media are moving: the peer's update waits for our ports, or, for a call that this client has taken over,
    /// our update waits for its ports and then for the peer's answer. The direction of a port request tells them apart.
    bool HandoffInProgress = false;
};

}  // namespace ilumerio
