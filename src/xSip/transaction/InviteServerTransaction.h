#pragma once

#include "platform/system/Clock.h"
#include "xSip/transaction/Transaction.h"

namespace ilumerio {

/// An INVITE that we answer. It repeats its 200 until the ACK comes, and its refusals and redirection too over UDP, and
/// any final answer to a repeated INVITE. A CANCEL ends it only while no final answer has been given.
/// On the dial-out account it keeps a provider's timers, and a 200 that is never acknowledged posts
/// `kAnswerUnconfirmed`, after which the stack hangs up.
/// The ACK of a 200 does not match it: the stack finds that one's dialog, and removes the transaction.
class InviteServerTransaction : public Transaction {
public:
    explicit InviteServerTransaction(TransactionUser& user) : Transaction(user, TransactionState::Proceeding) {}

    /// Makes our tag of the dialog, answers 100 with the INVITE's own account and posts `IncomingInvite`. Keeps the
    /// INVITE, taken over without a copy.
    void ReceiveInvite(SipMessage&& invite);

    /// With the INVITE's own settings, as the 100: in the INVITE's turn they are those of its account as it stands.
    void SendRinging();
    void SendSessionProgress(const SipStackConfig& config, const SipCall& call, const VideoFormats& formats);
    void SendOk(const SipStackConfig& config, const SipCall& call, std::string_view routeSet,
                MediaDirection direction = MediaDirection::SendReceive);
    void SendRedirect(const SipStackConfig& config, std::string_view target);
    void SendTemporarilyUnavailable(const SipStackConfig& config, std::string_view headerLines = {});
    void SendUnsupportedMediaType(const SipStackConfig& config);

    /// For a re-INVITE that the stack has answered itself: repeats that final answer until its ACK, as after `SendOk`,
    /// and gives it again to a repeated re-INVITE.
    void RepeatAnswer(const SipMessage& reInvite, std::string answer);

    bool IsAccepted() const { return m_Answer && m_Answer->StatusCode() == sip_status::kOk; }
    /// Until when copies of the INVITE are absorbed once the 200 needs no more repeating: 64*T1 after it, as long as
    /// it would have been repeated (RFC 6026 7.1).
    Clock::time_point AbsorbsUntil() const { return m_AbsorbsUntil; }

    /// The INVITE's From (the peer) and To (ourselves), without tags.
    const DialogInfo& Parties() const { return m_Parties; }

    bool Matches(const SipMessage& received) const override;
    void OnMessage(const SipMessage& received) override;

private:
    void OnTimer(TransactionTimer timer) override;
    void OnCancel(const SipMessage& cancel);
    void RepeatUntilAck();

    DialogInfo m_Parties;
    Clock::time_point m_AbsorbsUntil;
    std::optional<SipMessage> m_Answer;  ///< What a repeated request gets.
};

}  // namespace ilumerio
