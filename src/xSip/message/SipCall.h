#pragma once

#include <cstdint>
#include <string>

#include "model/SessionDescription.h"

namespace ilumerio {

enum class SipCallState { Unanswered = 1, Answered = 2 };

/// The version in the "o=" line of our descriptions in one dialog. It rises with each one that differs from the one
/// before (RFC 3264 8), so the far end can tell a new offer from a repeated one.
struct SdpOrigin {
    uint64_t version = 0;
    std::string last;  ///< The last description, as written with version 0.
};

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
    bool offerBeingChecked = false;  ///< A re-INVITE of the peer is open, and the engine has yet to hear of it.
    bool useDialoutConfig = false;
    bool autoEngage = false;

    // The direction of the media, on the dial-out account.
    bool heldHere = false;     ///< The far end has taken our hold.
    bool peerReceives = true;  ///< The far end's last offer wanted our media.

    /// Kept by the builders of descriptions, which are given the call as it stands.
    mutable SdpOrigin origin;
};

}  // namespace ilumerio
