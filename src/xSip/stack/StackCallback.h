#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/SessionDescription.h"

namespace ilumerio {

enum class CallStatusCode {
    Ended = 0,          ///< By the peer's BYE or CANCEL, a missing ACK, or a completed transfer.
    EarlyAnswer = 1,    ///< With a description.
    Answered = 2,       ///< With a description.
    RequestFailed = 3,  ///< Our INVITE or UPDATE was refused, redirected or timed out.
    HoldConfirmed = 4,
    ResumeConfirmed = 5,
    TransferRefused = 6,
    TransferAccepted = 7,
    TransferRequested = 8,  ///< Made by the engine from `OnTransferRequested`.
    TransferDone = 9,       ///< Made by the engine from `OnTransferDone`.
    NoAnswer = 10,          ///< An incoming call rang too long and has been refused.
    VideoOffered = 11,      ///< With the offer. Waits for `AcceptPendingInvite` or `RejectPendingInvite`.
    VideoAdded = 12,        ///< With the peer's answer.
    Ringing = 13,
    Busy = 14,             ///< Made by the engine from `OnCallBusy`.
    PeerUpdate = 15,       ///< With a description. Waits for `HandoffSucceeded` or `RejectUpdate`.
    HandoffAnswered = 16,  ///< With a description.
    HoldRefused = 17,      ///< Our hold re-INVITE got a final refusal, as when it crossed a change of the peer's.
    ResumeRefused = 18,    ///< The same for our resume; the call stays held.
    Unconfirmed = 19,      ///< A provider never acknowledged our answer, and the stack has hung up.
    PeerHeld = 20,         ///< A far end on the dial-out account wants no more of our media until `PeerResumed`.
    PeerResumed = 21,
};

enum class DoneReason { SignedOut = 0, LoggedOut = 1, SocketFailed = 2 };

// What `OnRegistrationStatus` reports besides SIP status codes.
inline constexpr int kRegistrationRefusedCredentials = 999;
inline constexpr int kRegistrationConnectFailed = 1111;

/// A message-waiting notice (RFC 3842).
struct MessageSummary {
    bool waiting = false;
    std::string account;
    int32_t faxNew = 0;
    int32_t faxOld = 0;
    int32_t voiceNew = 0;
    int32_t voiceOld = 0;
    int32_t urgentVoiceNew = 0;
    int32_t urgentVoiceOld = 0;

    bool operator==(const MessageSummary&) const = default;
};

/// What a `SipStack` reports. Calls come on the "Sip FIFO" thread, except that `OnCallKeys` comes from within
/// `SipStack::Ok`, and `OnMediaRemoved` also from within `SipStack::RemoveVideo`, on their caller's thread.
/// The stack holds no lock meanwhile, so a report may take the caller's own locks and use the stack, but not shut it
/// down.
class StackCallback {
public:
    virtual ~StackCallback() = default;

    // The session.

    /// The stack has stopped; no report follows.
    virtual void OnDone(DoneReason reason) = 0;
    virtual void OnRegistrationStatus(int code) = 0;

    /// The session must end: the server or another instance of the account asked for it.
    virtual void OnLoggedOut() = 0;

    /// Our own watcher list has arrived.
    virtual void OnSignOutRequired() = 0;

    /// Another instance of the account wants the session. True leads to `OnSweeping`, false to `OnLoggedOut`.
    virtual bool AllowLogoutInstance() = 0;
    virtual void OnSweeping() = 0;

    // Calls and collaboration sessions.

    /// The offer is the callee's to take over.
    virtual void OnCallArrived(const std::string& callId, SessionDescription&& offer) = 0;
    virtual void OnCallStatus(const std::string& callId, CallStatusCode status,
                              std::optional<SessionDescription> description) = 0;

    /// The peer refused our audio or video call; `RequestFailed` follows.
    virtual void OnCallBusy(const std::string& callId, int code) = 0;

    /// The SRTP keys that we put into our answer to a call from an "OCS" server.
    virtual void OnCallKeys(const std::string& callId, const CryptoInfo& audio, const CryptoInfo& video) = 0;

    /// True accepts the peer's REFER.
    virtual bool OnTransferRequested(const std::string& callId, const std::string& target) = 0;
    virtual void OnTransferDone(const std::string& callId) = 0;

    /// Whether the peer may add video to its call.
    virtual bool HasSingleActiveCall() = 0;

    /// Either side took the medium ("video") out of the call.
    virtual void OnMediaRemoved(const std::string& callId, const std::string& medium) = 0;

    /// Our attempt to add video failed.
    virtual void OnVideoRemoved(const std::string& callId) = 0;

    /// `durationMs` is -1 when the peer gave none.
    virtual void OnDtmf(char digit, int durationMs) = 0;

    /// The final answer to an INFO whose sender asked for it.
    virtual void OnPendingRequest(const std::string& target, int code) = 0;

    /// `user` asks to add a party and waits for `SipStack::AnswerPendingRequest`. Both texts are empty when such a
    /// request has waited too long and was refused.
    virtual void OnPendingRequestNamed(const std::string& user, const std::string& requestName) = 0;

    // Messages.

    virtual void OnInstantMessage(const std::string& sender, const std::string& contentType,
                                  const std::string& body) = 0;

    /// A "text/html" message could not be delivered.
    virtual void OnHtmlResponse(const std::string& target, const std::string& body) = 0;
    virtual void OnMessageWaiting(const MessageSummary& summary) = 0;

    // Buddies.

    /// `event` and `status` are the words of RFC 3858. A peer's buddy request is "subscribe", "pending" with the
    /// peer's session key, and waits for `SipStack::P2PAccept`; otherwise `key` is empty.
    virtual void OnWatcher(const std::string& user, const std::string& event, const std::string& status,
                           const std::string& key) = 0;
    virtual void OnPresence(const std::string& user, const std::string& presence) = 0;

    /// A buddy that was "Offline" answers keep-alives again, and its presence is unknown.
    virtual void OnPresenceLost(const std::string& user) = 0;

    /// A buddy reached directly has left a keep-alive unanswered until it timed out. Unlike a buddy that chose to be
    /// shown "Offline", which reaches `OnPresence` alone, it answers nothing at all, and its calls carry nothing
    /// either.
    virtual void OnPeerUnreachable(const std::string& user) = 0;

    /// Anyone can send an acceptance: whether we asked for one is for the receiver to check.
    virtual void OnBuddyAccepted(const std::string& user) = 0;
    virtual void OnBuddyRemoved(const std::string& user) = 0;

    /// The contact list that an "OCS" server keeps.
    virtual void OnSIPBuddyList(const std::string& source, const std::vector<std::string>& buddies) = 0;
    virtual void OnExtensionState(const std::string& extension, bool ended) = 0;
};

}  // namespace ilumerio
