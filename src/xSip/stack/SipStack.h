#pragma once

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/SipStackConfig.h"
#include "model/VideoFormat.h"
#include "xSip/stack/CallSetup.h"
#include "xSip/stack/StackCallback.h"

namespace ilumerio {

class SBC;
class UdpSockTimer;

namespace sip_stack {
class UserAgent;
}

/// The SIP user agent of one sign-in, with two accounts: the main one, whose peers are reached through the SBC, and the
/// dial-out one on a plain SIP server.
///
/// Construct, `Start` once, use, `Shutdown`. In between any thread may call, with any of its own locks held: no
/// operation waits for the network, and the stack holds no lock while it reports. An operation on a call that the
/// stack does not know does nothing.
class SipStack {
public:
    SipStack();
    ~SipStack();

    // Life cycle.

    /// The callback, the socket and the SBC stay the caller's and must live until `Shutdown`. The socket is open and
    /// running; with none the stack opens its own. Without an SBC no datagram is received.
    bool Start(const SipStackConfig& config, StackCallback* callback, UdpSockTimer* udpSocket, SBC* sbc);

    /// Installs the dial-out account, connects to its server and registers.
    void Dialout(const SipStackConfig& config);

    /// Stops the socket and waits for the report in progress, so hold no lock that a report takes.
    void Shutdown();

    void Register();

    /// Un-registers the dial-out account; `OnDone` follows after 1.5 s.
    void SignOut();

    /// Ends the subscriptions, the publication and the registration; `OnDone(reason)` follows when the server has
    /// answered, or at the latest after 20 s.
    void StartLogout(DoneReason reason = DoneReason::LoggedOut);

    /// `OnLoggedOut` follows after 1.5 s.
    void ScheduleAlternateLogin();

    // Settings and state.

    void SetVideoFormats(const VideoFormats& formats);
    void SetVideoCodecs(const std::string& names);
    void SetSuppressRinging(bool suppress);

    /// The presence that peer-to-peer notices carry.
    void SetPresenceText(const std::string& presence);

    bool IsRegistered() const;
    bool IsPublished() const;
    std::string GetLocalAddress() const;
    uint16_t GetLocalPort() const;

    /// How many transactions and timers are alive, for diagnostics.
    size_t OpenTransactions() const;
    size_t RunningTimers() const;

    // Placing calls. An empty `callId` is filled in. While an address holds "127.0.0.1", which stands for a relay whose
    // ports are not known yet, nothing is sent and the result is true. False when the Call-ID is in use.

    bool Invite(std::string& callId, const CallSetup& setup, const std::string& conferenceAttributes = {});
    bool InviteCollaboration(std::string& callId, const CallSetup& setup, const CollaborationOffer& offer);

    /// The transferor hears of the progress of the call that we placed for its REFER.
    void SetReferringCall(const std::string& callId, const std::string& referringCallId);

    // Answering and ending them.

    void Ok(const std::string& callId, const LocalMedia& media);

    /// Early media. False when the call is answered or unknown.
    bool SessionProgress(const std::string& callId, const LocalMedia& media);
    void Redirect(const std::string& callId, const std::string& target);

    /// CANCEL, 480 or BYE, as the call stands. Reports nothing.
    void EndCall(const std::string& callId);

    // Changing them. A change is refused while another of its kind is open.

    void Hold(const std::string& callId);
    void Unhold(const std::string& callId);
    bool AddVideo(const std::string& callId, const LocalStream& video);
    void RemoveVideo(const std::string& callId, const std::string& medium = "video");
    void AcceptPendingInvite(const std::string& callId, const LocalStream& video);
    void RejectPendingInvite(const std::string& callId);
    bool Refer(const std::string& callId, const std::string& target);
    void AnswerPendingRequest(const std::string& requestName, bool accept);

    // Handing them over to another instance.

    /// "<S>...</S>", with the dialogs and calls of these ids.
    std::string StateInfo(const std::set<std::string>& callIds) const;

    /// Restores the last dialog and call of a `StateInfo` text, with or without its "<S>".
    void HandoffState(const std::string& state);
    void Handoff(const std::string& callId, const LocalMedia& media, const std::string& conferenceAttributes = {});
    void HandoffCollaboration(const std::string& callId, const LocalMedia& media, const CollaborationOffer& offer);
    void HandoffSucceeded(const std::string& callId, const LocalMedia& media);
    void RejectUpdate(const std::string& callId);

    // Messages.

    /// A typing notice goes only to a buddy that is known to be online.
    void SendIM(const std::string& recipient, const std::string& body, bool whiteboard, const std::string& contentType);
    void SendIMEx(bool whiteboardRecord, const std::string& recipient, const std::string& body, bool whiteboard,
                  const std::string& contentType);

    /// A message that costs money: the balance is asked for once it is accepted.
    void SendTextMessage(const std::string& recipient, const std::string& body, const std::string& contentType);
    void StartBalanceRequests(const std::string& target, const std::string& body, std::chrono::seconds interval);
    void RequestBalance(std::chrono::milliseconds delay = {});

    /// An INFO without a body. Each of the header lines ends in CR LF.
    void Info(const std::string& user, const std::string& headerLines);

    // Presence on the dial-out server.

    void Subscribe(const std::string& target, const std::string& event);
    void UnsubscribePresence(const std::string& target);

    /// Watches the call state of these extensions.
    void SubscribeBuddyList(const std::vector<std::string>& users);

    // Buddies of the peer-to-peer service.

    void P2PBuddy(const std::string& buddy);

    /// The answer "REJECTED" eliminates the buddy; any other accepts.
    void P2PAccept(const std::string& buddy, const std::string& answer);

    /// `replyRounds` is how many further Active notices this one may cause.
    void P2PActive(const std::string& buddy, int replyRounds, const std::string& presenceForLog);

    /// An empty `presence` sends the one given to `SetPresenceText`.
    void P2PPresence(const std::string& buddy, const std::string& presence);
    void P2PEliminate(const std::string& buddy);

    /// `notice` is "signedout" or "logout;instance=...,params=...".
    void Options(const std::string& target, const std::string& notice);

    /// Empty for an unknown buddy.
    std::string GetPresence(const std::string& buddy) const;
    void RemovePresence(const std::string& buddy);

    /// Forgets the peer's route and presence in 2 s. Each call needs its own cancellation.
    void ScheduleFlushPeer(const std::string& peer);
    void CancelFlushPeer(const std::string& peer);

private:
    const std::unique_ptr<sip_stack::UserAgent> m_Agent;
};

}  // namespace ilumerio
