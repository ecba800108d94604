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

    /// Replaces the INVITE that was sent; `Method` becomes CANCEL. It goes out once a provisional answer has come, the
    /// INVITE being repeated until then, and is repeated itself until it is answered (RFC 3261 9.1).
    void SendCancel(const SipStackConfig& config, const SipCall& call);

    InviteChange Change() const { return m_Change; }
    bool IsCancelled() const { return m_Method == SipMethod::Cancel; }

    /// The CANCEL toward an OCS server goes without a branch, and its answer comes back without one. A CANCEL that
    /// still waits behind the INVITE has gone nowhere, so nothing answers it yet.
    bool TakesAnswerWithoutBranch(const SipMessage& response) const override {
        return !m_WaitingInvite && Message().IsAnswerWithoutBranch(response);
    }

    void OnMessage(const SipMessage& response) override;

private:
    void OnTimer(TransactionTimer timer) override;
    void Start(InviteChange change, std::string routeSet = {});
    bool IsHoldOrResume() const { return m_Change == InviteChange::Hold || m_Change == InviteChange::Resume; }

    void StartCancel();
    void CancelChange();
    void GiveUpChange();
    void OnCancelAnswered(const SipMessage& response);
    void OnProvisional(const SipMessage& response);
    void OnOk(const SipMessage& response);
    void OnFailure(const SipMessage& response);
    void SendAck(const SipMessage& response);

    InviteChange m_Change = InviteChange::None;
    std::string m_RouteSet;  ///< The dialog's, for a re-INVITE: proxies record their route only in the first INVITE.
    bool m_EarlyMediaReported = false;
    std::optional<SipMessage> m_WaitingInvite;  ///< Repeated while the CANCEL waits for a provisional answer.
    bool m_CancelAnswered = false;
};

}  // namespace ilumerio
