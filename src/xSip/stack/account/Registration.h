#pragma once

#include "xSip/stack/account/Publication.h"
#include "xSip/stack/account/RoamingContacts.h"
#include "xSip/stack/account/Subscriptions.h"
#include "xSip/transaction/NonInviteClientTransaction.h"

namespace ilumerio::sip_stack {

/// Installs the two accounts, connects to the server, keeps the registration alive and ends it.
///
/// The dial-out account registers under one Call-ID and From tag for as long as its server stays the same, refreshes
/// as the server's answer grants our own binding, and after a refusal, a time-out or a lost stream tries again later
/// and later (RFC 5626 4.5), each time telling the engine how it went. A refresh that fails for a moment is tried
/// again soon, while the binding still holds.
class Registration {
public:
    Registration(StackCore& core, Publication& publication, Subscriptions& subscriptions, RoamingContacts& contacts)
        : m_Core(core), m_Publication(publication), m_Subscriptions(subscriptions), m_Contacts(contacts) {}

    bool Start(const SipStackConfig& config, UdpSockTimer* udpSocket, SBC* sbc);
    void Dialout(const SipStackConfig& config, Endpoint server);
    void Register();
    void SignOut();

    /// Ends the subscriptions, the publication and the binding, then reports `reason` as done.
    void StartLogout(DoneReason reason);
    void ScheduleAlternateLogin();
    bool IsRegistered() const { return m_Registered; }

    void OnConnect(bool ok);
    void OnSocketError(SocketErrorCode code, SipPath path);
    void OnChallenge(const results::Challenge& challenge);
    void OnResult(const NonInviteClientTransaction& transaction, int code);

    /// Sees the 200 before its transaction does.
    void OnRegisterOk(const SipMessage& response);

private:
    SipStackConfig& Account() { return m_Core.dialoutConfig.dialoutActive ? m_Core.dialoutConfig : m_Core.config; }

    void AwaitConnection();
    void KeepNatOpen();
    void SendPinholes();
    void Send(const SipChallenge& challenge, bool unregistering);
    void ScheduleRefresh(const std::string& grantedExpiry);
    void OnRegistered(const NonInviteClientTransaction& transaction);
    void Unregister();
    void AwaitPendingRequests();
    void Fail(int code, std::optional<std::chrono::seconds> retryAfter = std::nullopt);
    Clock::duration NextTry(int code, std::optional<std::chrono::seconds> retryAfter);
    void TryAgain();

    StackCore& m_Core;
    Publication& m_Publication;
    Subscriptions& m_Subscriptions;
    RoamingContacts& m_Contacts;

    bool m_Registered = false;  ///< Never cleared. With an SBC it is true from the start.
    bool m_DialoutConnected = false;
    Endpoint m_DialoutServer;
    int m_RegisterAttempts = 0;
    int m_UnregisterAttempts = 0;
    bool m_Bound = false;             ///< A REGISTER has been accepted.
    int m_Failures = 0;               ///< In a row, since the last 200, that waited longer each time.
    Clock::time_point m_BindingEnds;  ///< Of the binding that the last 200 granted, by our clock.
    std::string m_CallId;             ///< Of every REGISTER to this server, as its From tag is.
    std::string m_FromTag;
    DoneReason m_DoneReason = DoneReason::SignedOut;
};

}  // namespace ilumerio::sip_stack
