#include "xSip/transaction/InviteClientTransaction.h"

#include "xSip/message/SharedLines.h"

namespace ilumerio {

using namespace sip_status;

void InviteClientTransaction::SendInvite(const SipStackConfig& config, const SipCall& call, const VideoFormats& formats,
                                         std::string_view callId, const SipChallenge& challenge,
                                         std::string_view fromTag) {
    m_Message.emplace(config).BuildInvite(call, formats, challenge, callId, fromTag);
    Start(InviteChange::None);
}

void InviteClientTransaction::SendReInviteWithVideo(const SipStackConfig& config, const SipCall& call,
                                                    const VideoFormats& formats, const SipDialog& dialog,
                                                    const SipChallenge& challenge) {
    m_Message.emplace(config).BuildReInviteWithVideo(call, formats, dialog, challenge);
    Start(InviteChange::AddVideo, dialog.routeSet);
}

void InviteClientTransaction::SendReInviteWithoutVideo(const SipStackConfig& config, const SipCall& call,
                                                       const SipDialog& dialog, const SipChallenge& challenge) {
    m_Message.emplace(config).BuildReInviteWithoutVideo(call, dialog, challenge);
    Start(InviteChange::RemoveVideo, dialog.routeSet);
}

void InviteClientTransaction::SendHoldReInvite(const SipStackConfig& config, const SipCall& call,
                                               const SipDialog& dialog, bool hold, const SipChallenge& challenge) {
    SipMessage& request = m_Message.emplace(config);
    hold ? request.BuildHoldReInvite(call, dialog, challenge) : request.BuildResumeReInvite(call, dialog, challenge);
    Start(hold ? InviteChange::Hold : InviteChange::Resume, dialog.routeSet);
}

void InviteClientTransaction::Start(InviteChange change, std::string routeSet) {
    m_Method = SipMethod::Invite;
    m_Change = change;
    m_RouteSet = std::move(routeSet);
    Send(*m_Message);
    StartTimer(TransactionTimer::B, kTimeout);
    if (m_Message->Config().transport == SipTransportKind::Udp) StartRetransmission(TransactionTimer::A);
}

void InviteClientTransaction::SendCancel(const SipStackConfig& config, const SipCall& call) {
    SipMessage cancel(config);
    cancel.BuildCancel(call, Message());
    if (m_State == TransactionState::Calling) m_WaitingInvite = std::move(m_Message);
    m_Message = std::move(cancel);
    m_Method = SipMethod::Cancel;
    if (!m_WaitingInvite) StartCancel();
    ExpireLater();
}

void InviteClientTransaction::StartCancel() {
    m_WaitingInvite.reset();
    Send(*m_Message);
    StartTimer(TransactionTimer::F, kTimeout);
    if (m_Message->Config().transport != SipTransportKind::Udp) return;
    RestartRetransmission();
    StartRetransmission(TransactionTimer::E, kLongestInterval);
}

/// A far end that took our change and then never decides on it is asked to drop it once it has had the time that an
/// INVITE is given to be answered at all; a re-INVITE is answered without waiting for the user (RFC 3261 14.2).
void InviteClientTransaction::CancelChange() {
    SipMessage cancel(m_Message->Config());
    cancel.BuildReInviteCancel(*m_Message);
    m_Message = std::move(cancel);
    m_Method = SipMethod::Cancel;
    StartCancel();
}

/// Nothing came 64*T1 after the CANCEL either: the change is over, refused, and the session stays as it was (RFC 3261
/// 9.1, 14.1). The far end has shown that it knows the dialog, so it is not ended.
void InviteClientTransaction::GiveUpChange() {
    if (IsHoldOrResume()) PostEvent(results::HoldResult{kRequestTerminated, CallId(), m_Change == InviteChange::Hold});
    if (m_Change == InviteChange::AddVideo) PostEvent(results::VideoAddRejected{CallId()});
    Terminate(result_code::kNoCallStatus);
}

void InviteClientTransaction::OnTimer(TransactionTimer timer) {
    if (timer == TransactionTimer::F) m_CancelAnswered = true;
    if (timer == TransactionTimer::E && !m_CancelAnswered && !IsTerminated()) {
        Send(*m_Message);
        StartRetransmission(timer, kLongestInterval);
    }
    if (m_Change != InviteChange::None && m_State == TransactionState::Proceeding) {
        if (timer == TransactionTimer::B && !IsCancelled()) CancelChange();
        if (timer == TransactionTimer::F) GiveUpChange();
        return;
    }
    if (m_State != TransactionState::Calling) return;
    if (timer == TransactionTimer::B) {
        // A change that nobody answered is as refused as one answered so, and ends the dialog as a 408 does (RFC 3261
        // 12.2.1.2, 14.1).
        if (IsHoldOrResume()) PostEvent(results::HoldResult{kRequestTimeout, CallId(), m_Change == InviteChange::Hold});
        if (m_Change == InviteChange::AddVideo) PostEvent(results::VideoAddRejected{CallId()});
        if (m_Change != InviteChange::None)
            PostEvent(results::DialogEnded{CallId(), m_Message->FromTag(), m_Message->ToTag()});
        return Terminate(kRequestTimeout);
    }
    if (timer != TransactionTimer::A) return;
    Send(m_WaitingInvite ? *m_WaitingInvite : *m_Message);
    StartRetransmission(TransactionTimer::A);
}

void InviteClientTransaction::OnMessage(const SipMessage& response) {
    if (IsTerminated() || response.IsRequest()) return;
    // A proxy answers a CANCEL under a tag of its own, and the callee's 487 must still match.
    if (response.Method() == SipMethod::Cancel) return OnCancelAnswered(response);
    m_Message->SetToTag(response.ToTag());

    const int code = response.StatusCode();
    if (code >= kMultipleChoices) {
        OnFailure(response);
    } else if (code == kOk) {
        OnOk(response);
    } else if (code >= kTrying && code < kOk) {
        OnProvisional(response);
        if (m_WaitingInvite) StartCancel();
    }
    if (IsCompleted()) ExpireLater();
}

void InviteClientTransaction::OnCancelAnswered(const SipMessage& response) {
    // An answer to a CANCEL is acknowledged by nobody; the INVITE's own final answer still ends the call.
    if (response.StatusCode() < kOk) return;
    m_CancelAnswered = true;
    // A change still waits for the 487 that tells it refused, or for its time to run out.
    if (m_Change != InviteChange::None) return;
    if (sip_status::IsSuccess(response.StatusCode())) m_State = TransactionState::Completed;
    ExpireLater();
}

void InviteClientTransaction::OnProvisional(const SipMessage& response) {
    const int code = response.StatusCode();
    const bool alerting = code == kRinging || code == kSessionProgress;
    const bool known = alerting || code == kTrying;
    // Any provisional answer stops the repeats and timer B (RFC 3261 17.1.1.2): a call that is being forwarded (181)
    // or queued (182) must not time out at 36 s.
    if (m_State == TransactionState::Calling) m_State = TransactionState::Proceeding;
    if (m_Change != InviteChange::None) return;

    if (!response.ToTag().empty()) {
        PostEvent(
            results::EarlyDialog{response.CallId(), response.FromTag(), response.ToTag(), Id(), response.Contact()});
    }
    if (alerting && !m_EarlyMediaReported) {
        m_EarlyMediaReported = !response.Body().empty();
        PostEvent(results::InviteProgress{m_EarlyMediaReported ? kSessionProgress : kRinging, Id(), response.Body()});
    }
    if (known) PostEvent(results::ReferProgress{response.CallId(), code});
}

void InviteClientTransaction::OnOk(const SipMessage& response) {
    const std::string& callId = response.CallId();
    // A change accepted as we cancelled it is done all the same.
    if (IsCancelled() && m_Change == InviteChange::None) {
        SendAck(response);
        PostEvent(results::InviteProgress{result_code::kAnsweredAfterCancel, Id(), response.ToUser() + "|" + callId});
        m_State = TransactionState::Completed;
        return;
    }

    if (m_Change == InviteChange::None) {
        PostEvent(results::DialogConfirmed{callId, response.FromTag(), response.ToTag(), response.Contact(),
                                           CallerRouteSet(m_Message->Config(), response.RouteSet())});
        SendAck(response);
        PostEvent(results::InviteProgress{kOk, Id(), response.Body()});
        PostEvent(results::ReferProgress{callId, kOk});
        return Terminate(kOk);
    }

    SendAck(response);
    if (IsHoldOrResume()) PostEvent(results::HoldResult{kOk, callId, m_Change == InviteChange::Hold});
    if (m_Change == InviteChange::AddVideo) PostEvent(results::VideoAdded{response.Body(), callId});
    Terminate(result_code::kNoCallStatus);
}

void InviteClientTransaction::OnFailure(const SipMessage& response) {
    const int code = response.StatusCode();
    const std::string& callId = response.CallId();
    const bool refusal = code >= kBadRequest && !IsChallenge(code) && !IsCompleted();
    const bool first = m_Change == InviteChange::None;

    if (refusal && first) PostEvent(results::CallRejected{code, callId});
    // Before the failure ends the call, so that the caller goes on to the new target in its place.
    if (first && code < kBadRequest && !IsCancelled() && !IsCompleted() && !response.Contact().empty()) {
        PostEvent(results::Redirected{callId, UserOf(response.Contact())});
    }
    // A refused change leaves the session as it was; only a peer that no longer knows the dialog ends it.
    const bool ended = first || (refusal && (code == kDoesNotExist || code == kRequestTimeout));
    SendAck(response);
    if (m_Change == InviteChange::AddVideo) {
        PostEvent(results::VideoAddRejected{callId});
        if (ended) PostEvent(results::DialogEnded{callId, response.FromTag(), response.ToTag()});
        return Terminate(result_code::kNoCallStatus);
    }
    const SipStackConfig& config = m_Message->Config();
    const bool answerable =
        (code == kProxyAuthenticationRequired || (code == kUnauthorized && config.authenticateOn401)) &&
        !IsOcs(config) && !IsCancelled();
    if (IsHoldOrResume()) {
        PostEvent(results::HoldResult{code, callId, m_Change == InviteChange::Hold, answerable});
        PostResult(result_code::kNoCallStatus);
    }
    if (ended) PostEvent(results::DialogEnded{callId, response.FromTag(), response.ToTag()});

    if (!answerable) return Terminate(code);
    m_State = TransactionState::Terminated;
    PostEvent(results::Challenge{.serverKind = config.serverKind,
                                 .challenge = response.Challenge(),
                                 .method = m_Method,
                                 .code = kProxyAuthenticationRequired,
                                 .transactionId = Id(),
                                 .callId = config.keepCallIdOnInviteRetry ? callId : "",
                                 .action = m_Change,
                                 .fromTag = response.FromTag()});
}

void InviteClientTransaction::SendAck(const SipMessage& response) {
    const SipStackConfig& config = m_Message->Config();
    if (IsOcs(config) && response.StatusCode() == kUnauthorized) return;

    const bool accepted = response.StatusCode() == kOk;
    const std::string routeSet = m_RouteSet.empty() ? CallerRouteSet(config, response.RouteSet()) : m_RouteSet;
    SipMessage ack(config);
    if (accepted && config.ackToContact && !response.Contact().empty()) {
        ack.BuildInviteAckToContact(*m_Message, response.Contact(), routeSet);
    } else {
        ack.BuildInviteAck(*m_Message, accepted ? routeSet : "", accepted);
    }
    Send(ack);
}

}  // namespace ilumerio
