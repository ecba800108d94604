#include "xSip/transaction/InviteServerTransaction.h"

#include "xSip/message/SharedLines.h"
#include "xUtil/text/Identifiers.h"

namespace ilumerio {
namespace {

/// How long repeated ACKs are absorbed.
constexpr std::chrono::milliseconds kConfirmedTime{5000};

// A provider's proxies keep the timers of RFC 3261 17.2.1 and 13.3.1.4: an answer is repeated from T1 on, the interval
// doubling up to T2, for 64 T1.
constexpr std::chrono::milliseconds kT1{500};
constexpr std::chrono::milliseconds kProviderTimeout = 64 * kT1;

}  // namespace

void InviteServerTransaction::ReceiveInvite(SipMessage&& invite) {
    m_Method = SipMethod::Invite;
    if (invite.ToTag().empty() || IsOcs(invite.Config())) invite.SetToTag(MakeUniqueId());
    m_Parties = invite.GetDialogInfo();
    const SipMessage& request = m_Message.emplace(std::move(invite));

    m_Answer.emplace(request.SharedConfig()).BuildTrying(request, m_Parties);
    Send(*m_Answer);
    PostEvent(results::IncomingInvite{.transactionId = Id(),
                                      .fromUser = m_Parties.fromUser,
                                      .toTag = request.ToTag(),
                                      .fromTag = request.FromTag(),
                                      .callId = request.CallId(),
                                      .contact = m_Parties.contact,
                                      .routeSet = request.RouteSet(),
                                      .encryptionKey = request.GetEncryptionKey(),
                                      .toUser = request.ToUser()});
}

void InviteServerTransaction::SendRinging() {
    SipMessage answer(Message().SharedConfig());
    answer.BuildRinging(Message(), m_Parties);
    Send(answer);
}

void InviteServerTransaction::SendSessionProgress(const SipStackConfig& config, const SipCall& call,
                                                  const VideoFormats& formats) {
    SipMessage answer(config);
    answer.BuildSessionProgress(Message(), m_Parties, call, formats);
    Send(answer);
}

// Final like a refusal: repeated until its ACK, which is absorbed, and given again to a repeated INVITE.
void InviteServerTransaction::SendRedirect(const SipStackConfig& config, std::string_view target) {
    m_Answer.emplace(config).BuildRedirect(Message(), m_Parties, target);
    RepeatUntilAck();
}

void InviteServerTransaction::SendTemporarilyUnavailable(const SipStackConfig& config, std::string_view headerLines) {
    m_Answer.emplace(config).BuildTemporarilyUnavailable(Message(), m_Parties, headerLines);
    RepeatUntilAck();
}

void InviteServerTransaction::SendOk(const SipStackConfig& config, const SipCall& call, std::string_view routeSet,
                                     MediaDirection direction) {
    m_Answer.emplace(config).BuildOkWithOffer(Message(), m_Parties, call, routeSet, sip_status::kOk, direction);
    RepeatUntilAck();
}

void InviteServerTransaction::SendUnsupportedMediaType(const SipStackConfig& config) {
    m_Answer.emplace(config).BuildUnsupportedMediaType(Message(), m_Parties);
    RepeatUntilAck();
}

void InviteServerTransaction::RepeatAnswer(const SipMessage& reInvite, std::string answer) {
    m_Method = SipMethod::Invite;
    m_Parties = reInvite.GetDialogInfo();
    m_Message.emplace(reInvite);
    m_Answer.emplace(reInvite.SharedConfig(), std::move(answer)).Parse();
    RepeatUntilAck();
}

void InviteServerTransaction::RepeatUntilAck() {
    m_State = TransactionState::Completed;
    Send(*m_Answer);
    const bool provider = m_Answer->Config().dialoutActive;
    // A 200 is repeated over any transport, since a hop beyond a stream may still be UDP (RFC 3261 13.3.1.4); a
    // refusal only over UDP (17.2.1), as a stream does not lose it. Either waits for its ACK as long.
    const bool accepted = m_Answer->StatusCode() == sip_status::kOk;
    if (accepted || m_Answer->Config().transport == SipTransportKind::Udp) {
        if (provider) RestartRetransmission(kT1);
        StartRetransmission(TransactionTimer::G);
    }
    const std::chrono::milliseconds timeout = provider ? kProviderTimeout : kTimeout;
    StartTimer(TransactionTimer::H, timeout);
    m_AbsorbsUntil = Clock::now() + timeout;
}

bool InviteServerTransaction::Matches(const SipMessage& received) const {
    return Transaction::Matches(received) && (!IsAccepted() || received.Method() == SipMethod::Invite);
}

void InviteServerTransaction::OnMessage(const SipMessage& received) {
    if (!received.IsRequest()) return;
    if (received.Method() == SipMethod::Cancel) {
        // After our final answer it ends nothing, and gets only its own 200 (RFC 3261 9.2).
        if (m_State != TransactionState::Proceeding)
            return Send(SipMessage(received.SharedConfig(), received.BuildResponse(sip_status::kOk)));
        OnCancel(received);
    } else if (received.Method() == SipMethod::Ack && m_State == TransactionState::Completed) {
        m_State = TransactionState::Confirmed;
        StartTimer(TransactionTimer::I, kConfirmedTime);
    } else if (m_State <= TransactionState::Completed) {
        Send(*m_Answer);
    }
}

void InviteServerTransaction::OnCancel(const SipMessage& cancel) {
    PostEvent(results::InviteProgress{result_code::kCallEnded, Id()});
    Send(SipMessage(cancel.SharedConfig(), cancel.BuildResponse(sip_status::kOk)));

    // From the INVITE, not the CANCEL: a proxy makes its own CANCEL, which lacks the caller's Via.
    SipMessage terminated(m_Answer->SharedConfig());
    terminated.BuildRequestTerminated(Message(), m_Parties);
    Send(terminated);
    PostResult(result_code::kServerEnded);
}

void InviteServerTransaction::OnTimer(TransactionTimer timer) {
    if (timer == TransactionTimer::I) return Terminate(result_code::kNoCallStatus);
    if (m_State != TransactionState::Completed) return;
    if (timer == TransactionTimer::G) {
        Send(*m_Answer);
        StartRetransmission(timer, kLongestInterval);
    } else {
        // Behind a provider the call has begun, and only a BYE ends it there.
        const bool begun = m_Answer->Config().dialoutActive && m_Answer->StatusCode() == sip_status::kOk;
        PostEvent(results::InviteProgress{begun ? result_code::kAnswerUnconfirmed : result_code::kCallEnded, Id(),
                                          begun ? CallId() : std::string()});
        Terminate(result_code::kServerEnded);
    }
}

}  // namespace ilumerio
