#pragma once

#include "xSip/transaction/Transaction.h"

namespace ilumerio {

/// An INVITE or re-INVITE that we send. It acknowledges the final answer itself. A retry with credentials is a new
/// transaction.
class InviteClientTransaction : public Transaction {
public:
    explicit InviteClientTransaction(TransactionUser& user) : Transaction(user, TransactionState::Calling) {}

    /// The challenge and the From tag are those of `results::Challenge`, for a retry.
    void SendInvite(const SipStackConfig& config, const SipCall& call, const VideoFormats& formats,
                    std::string_view callId, const SipChallenge& challenge = {}, std::string_view fromTag = {});
    void SendReInviteWithVideo(const SipStackConfig& config, const SipCall& call, const VideoFormats& formats,
                               const SipDialog& dialog, const SipChallenge& challenge = {});
    void SendReInviteWithoutVideo(const SipStackConfig& config, const SipCall& call, const SipDialog& dialog,
                                  const SipChallenge& challenge = {});
    void SendHoldReInvite(const SipStackConfig& config, const SipCall& call, const SipDialog& dialog, bool hold,
                          const SipChallenge& challenge = {});

    /// Replaces the INVITE that was sent; `Method` becomes CANCEL.
    void SendCancel(const SipStackConfig& config, const SipCall& call);

    InviteChange Change() const { return m_Change; }
    bool IsCancelled() const { return m_Method == SipMethod::Cancel; }

    void OnMessage(const SipMessage& response) override;

private:
    void OnTimer(TransactionTimer timer) override;
    void Start(InviteChange change, std::string routeSet = {});
    bool IsHoldOrResume() const { return m_Change == InviteChange::Hold || m_Change == InviteChange::Resume; }

    void OnProvisional(const SipMessage& response);
    void OnOk(const SipMessage& response);
    void OnFailure(const SipMessage& response);
    void SendAck(const SipMessage& response);

    InviteChange m_Change = InviteChange::None;
    std::string m_RouteSet;  ///< The dialog's, for a re-INVITE: proxies record their route only in the first INVITE.
    bool m_EarlyMediaReported = false;
};

}  // namespace ilumerio
