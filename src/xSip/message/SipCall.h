#pragma once

#include <string>

#include "model/SessionDescription.h"

namespace ilumerio {

enum class SipCallState { Unanswered = 1, Answered = 2 };

/// One call or collaboration session. Of each medium the builders read `MediaValid`, `LocalAddress`, `LocalPort`,
/// `CodecId` and `LocalCrypto`; of the video also `Resolution` and `FrameRate`; of the collaboration also `Mode`,
/// `FileName`, `FileSize` and `DesktopShare`.
struct SipCall {
    std::string transactionId;  ///< Of the transaction that carries the call's first INVITE.
    SdpMedia audio;
    SdpMedia video;
    SdpMedia collab;
    SipCallState state = SipCallState::Unanswered;
    std::string remoteParty;  ///< "user" or "user@host".
    bool outgoing = false;
    std::string callId;
    std::string conferenceAttributes;  ///< Whole SDP lines for our offer, or the party list of the peer's.
    bool audioConference = false;
    std::string referringCallId;  ///< Of the call whose REFER started this one.
    std::string mediaKey;
    bool hasPendingRequest = false;  ///< A re-INVITE of the peer waits for the engine's answer.
    std::string pendingRequest;
    bool useDialoutConfig = false;
    bool autoEngage = false;
};

}  // namespace ilumerio
