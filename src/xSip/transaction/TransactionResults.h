#pragma once

#include <string>
#include <variant>

#include "xSip/message/SipMethod.h"
#include "xSip/message/SipRecords.h"
#include "xUtil/EngineEvent.h"

namespace ilumerio {

/// What an INVITE changes in its call.
enum class InviteChange { None, Hold, Resume, AddVideo, RemoveVideo };

/// The codes of `results::Result` and `results::InviteProgress` that are no SIP status.
namespace result_code {

inline constexpr int kServerEnded = 999;
inline constexpr int kUnregistered = 998;
inline constexpr int kUpdateEnded = -1;
inline constexpr int kNoCallStatus = -100;  ///< A re-INVITE is over, or the ACK of our refusal came.

inline constexpr int kCallEnded = 0;             ///< Progress: the caller cancelled, or never acknowledged.
inline constexpr int kAnsweredAfterCancel = -1;  ///< Progress; the text is "<To user>|<Call-ID>".
inline constexpr int kAnswerUnconfirmed = -2;    ///< Progress: a provider never acknowledged our 200; the call ends.

}  // namespace result_code

/// What transactions tell the stack.
namespace results {

struct Challenge {
    std::string serverKind;
    SipChallenge challenge;
    SipMethod method = SipMethod::None;
    int code = 0;
    std::string transactionId;
    std::string callId;  ///< Empty when the account gives a retry a new one.
    bool unregistering = false;
    InviteChange action = InviteChange::None;
    std::string fromTag;  ///< Of an INVITE.
};

/// The transaction is over, and the stack takes it out of the table. No other result ends it.
struct Result {
    std::string transactionId;
    int code = 0;
};

struct EarlyDialog {
    std::string callId, fromTag, toTag, transactionId, contact;
};

struct InviteProgress {
    int code = 0;
    std::string id;    ///< The transaction's; for the 202 to an UPDATE, the Call-ID.
    std::string text;  ///< For `kAnswerUnconfirmed`, the Call-ID.
};

/// The offer is the body of the transaction's INVITE, which it keeps.
struct IncomingInvite {
    std::string transactionId, fromUser;
    std::string toTag;  ///< Our tag of the dialog, which the answers carry.
    std::string fromTag, callId, contact, routeSet, encryptionKey, toUser;
};

struct DialogEnded {
    std::string callId, fromTag, toTag;
};

struct MessageChallenge {
    SipChallenge challenge;
    int code = 0;
    std::string transactionId;
    std::string callId;
    InstantMessage message;  ///< Ready for `SendMessageWithAuth`.
};

struct IncomingMessage {
    std::string fromUser, body, contentType;
};

struct HoldResult {
    int code = 0;
    std::string callId;
    bool hold = false;        ///< Otherwise a resume.
    bool challenged = false;  ///< A `Challenge` follows, and the change is asked again with credentials.
};

struct DialogConfirmed {
    std::string callId, fromTag, toTag, remoteTarget, routeSet;
};

struct PublishResult {
    std::string entityTag;
    int32_t expiry = 0;  ///< What was granted, or else the least that would be.
    bool accepted = false;
};

struct IncomingInfo {
    std::string body, contentType;
};

struct ReferResult {
    std::string callId;
    bool accepted = false;
};

struct ReferProgress {
    std::string callId;
    int code = 0;
};

/// The stack's own: a text on its way to a peer.
struct SendRequest {
    bool directOnly = false;
    std::string text;
};

struct IncomingP2PInfo {
    std::string fromUser, body, sourceAddress;
    int32_t sourcePort = 0;
    std::string p2p;
    std::string transactionId;
    int32_t maxForwards = -1;
};

struct P2PInfoAnswer {
    std::string toUser, sourceAddress;
    int32_t sourcePort = 0;
    std::string p2p, body;
};

struct KeepAliveResult {
    std::string target;
    int code = 0;  ///< 200 for any answer, 408 for none.
};

struct PeerEliminated {
    std::string target;
};

struct RepeatedP2PInfo {
    IncomingP2PInfo info;
};

struct SubscribeAccepted {
    std::string toTag, routeSet, callId;
    int32_t expiry = 0;
};

struct VideoAdded {
    std::string body, callId;
};

struct CallRejected {
    int code = 0;
    std::string callId;
};

/// Our first INVITE was sent on to another user with a 3xx answer.
struct Redirected {
    std::string callId;
    std::string target;  ///< The user of the answer's Contact.
};

struct VideoAddRejected {
    std::string callId;
};

struct MessageFailed {
    InstantMessage message;
    int code = 0;
};

/// No transaction posts it.
struct InfoFailed {
    std::string target;
    int code = 0;
};

struct ContactsSubscribeResult {
    SubscribeResponseInfo info;
    std::string body;  ///< On one line.
};

}  // namespace results

/// The index of an alternative is its kind's number in the log; 5 is unused.
using TransactionResult =
    std::variant<results::Challenge, results::Result, results::EarlyDialog, results::InviteProgress,
                 results::IncomingInvite, std::monostate, results::DialogEnded, results::MessageChallenge,
                 results::IncomingMessage, results::HoldResult, results::DialogConfirmed, results::PublishResult,
                 results::IncomingInfo, results::ReferResult, results::ReferProgress, results::SendRequest,
                 results::IncomingP2PInfo, results::P2PInfoAnswer, results::KeepAliveResult, results::PeerEliminated,
                 results::RepeatedP2PInfo, results::SubscribeAccepted, results::VideoAdded, results::CallRejected,
                 results::VideoAddRejected, results::MessageFailed, results::InfoFailed,
                 results::ContactsSubscribeResult, results::Redirected>;

struct TransactionResultEvent : EngineEvent {
    static constexpr int kEventType = 102;

    explicit TransactionResultEvent(TransactionResult value) : EngineEvent(kEventType), result(std::move(value)) {}

    int Kind() const { return static_cast<int>(result.index()); }

    TransactionResult result;
};

}  // namespace ilumerio
