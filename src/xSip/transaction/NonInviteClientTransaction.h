#pragma once

#include "xSip/transaction/Transaction.h"

namespace ilumerio {

/// A request other than INVITE and ACK that we send. The arguments of each operation are those of its `SipMessage`
/// builder. A retry with credentials is a new transaction.
class NonInviteClientTransaction : public Transaction {
public:
    explicit NonInviteClientTransaction(TransactionUser& user) : Transaction(user, TransactionState::Trying) {}

    /// Leaves the NTLM session of an "OCS" account in `config`.
    /// An empty Call-ID or From tag stands for a new one.
    void SendRegister(SipStackConfig& config, const SipChallenge& challenge = {}, std::string_view callId = {},
                      std::string_view fromTag = {});
    void SendUnregister(const SipStackConfig& config, const SipChallenge& challenge = {}, std::string_view callId = {},
                        std::string_view fromTag = {});

    void SendMessage(const SipStackConfig& config, InstantMessage message);
    void SendMessageWithAuth(const SipStackConfig& config, InstantMessage message, const SipChallenge& challenge,
                             std::string_view callId = {});

    void SendPublish(const SipStackConfig& config, bool withDocument, const SipChallenge& challenge = {},
                     std::string_view callId = {});
    void SendPresenceSubscribe(const SipStackConfig& config, SipSubscription subscription,
                               const SipChallenge& challenge = {});
    void SendDialogSubscribe(const SipStackConfig& config, std::string_view target, const SipChallenge& challenge,
                             std::string_view callId);
    void SendContactsSubscribe(const SipStackConfig& config);
    void SendBatchSubscribe(const SipStackConfig& config, const std::vector<std::string>& buddies);
    void SendRoamingSelfSubscribe(const SipStackConfig& config);
    void SendProvisioningSubscribe(const SipStackConfig& config);

    void SendOptions(const SipStackConfig& config, std::string_view target, std::string_view contentType);
    void SendKeepAliveOptions(const SipStackConfig& config, std::string_view target);
    void SendInfo(const SipStackConfig& config, std::string_view target, std::string_view headerLines);
    void SendP2PInfo(const SipStackConfig& config, std::string_view target, std::string_view headerLines,
                     std::string_view body, int maxForwards);

    void SendBye(const SipStackConfig& config, std::string_view remoteParty, const SipDialog& dialog, bool outgoing);
    void SendRefer(const SipStackConfig& config, std::string_view remoteUser, std::string_view transferTarget,
                   const SipDialog& dialog);
    void SendReferNotify(const SipStackConfig& config, std::string_view remoteUser, const SipDialog& dialog, int code);
    void SendUpdate(const SipStackConfig& config, const SipCall& call, const VideoFormats& formats,
                    const SipDialog& dialog, std::string_view headerName, const SipChallenge& challenge = {});

    bool IsTextMessage() const { return m_InstantMessage.isTextMessage; }
    const SipSubscription& Subscription() const { return m_Subscription; }

    /// From the 200 to a REGISTER: how long it keeps our binding (empty when it does not say), and what an "OCS"
    /// server added.
    const std::string& RegisterExpires() const { return m_RegisterExpires; }
    const std::optional<OcsRegistration>& GetOcsRegistration() const { return m_OcsRegistration; }
    /// From a refusal of a REGISTER: how long the server asked us to wait before we try again.
    std::optional<std::chrono::seconds> RetryAfter() const { return m_RetryAfter; }

    void OnMessage(const SipMessage& received) override;

private:
    void OnTimer(TransactionTimer timer) override;
    void Start(std::chrono::milliseconds timeout = kTimeout, bool directOnly = false);

    void OnFinalResponse(const SipMessage& response);
    void OnOptionsAnswer();
    void OnInfoAnswer(const SipMessage& response);
    void OnUpdateAccepted(const SipMessage& response);
    void OnChallenge(const SipMessage& response);
    void OnOk(const SipMessage& response);
    void OnAcceptedOrBadEvent(const SipMessage& response);
    void PostSubscribeAccepted(const SipMessage& response);

    InstantMessage m_InstantMessage;
    SipSubscription m_Subscription;
    std::string m_Target;
    bool m_Unregistering = false;
    bool m_IsKeepAlive = false;
    bool m_Eliminate = false;
    std::string m_RegisterExpires;
    std::optional<OcsRegistration> m_OcsRegistration;
    std::optional<std::chrono::seconds> m_RetryAfter;
};

}  // namespace ilumerio
