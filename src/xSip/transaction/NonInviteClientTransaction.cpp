#include "xSip/transaction/NonInviteClientTransaction.h"

#include "xSip/message/SharedLines.h"

namespace ilumerio {

using namespace sip_status;

void NonInviteClientTransaction::Start(std::chrono::milliseconds timeout, bool directOnly) {
    m_Method = m_Message->Method();
    Send(*m_Message, directOnly);

    // An UPDATE carries an offer, and is repeated like an INVITE.
    const bool update = m_Method == SipMethod::Update;
    StartTimer(update ? TransactionTimer::B : TransactionTimer::F, timeout);
    if (m_Message->Config().transport != SipTransportKind::Udp) return;
    StartRetransmission(update ? TransactionTimer::A : TransactionTimer::E);
}

void NonInviteClientTransaction::OnTimer(TransactionTimer timer) {
    if (IsCompleted()) return;
    if (timer == TransactionTimer::B || timer == TransactionTimer::F) {
        // A peer that has gone without a word fails a message as one that refuses it does, so the line is kept.
        if (m_Method == SipMethod::Message) PostEvent(results::MessageFailed{m_InstantMessage, kRequestTimeout});
        Terminate(kRequestTimeout);
        if (m_IsKeepAlive) PostEvent(results::KeepAliveResult{m_Target, kRequestTimeout});
        if (m_Eliminate) PostEvent(results::PeerEliminated{m_Target});
    } else if (timer == TransactionTimer::E && m_State == TransactionState::Proceeding) {
        if (!m_Message->Config().dialoutActive) Send(*m_Message);
        StartTimer(timer, kLongestInterval);
    } else {
        Send(*m_Message);
        StartRetransmission(timer, timer == TransactionTimer::E ? kLongestInterval : kTimeout);
    }
}

void NonInviteClientTransaction::OnMessage(const SipMessage& received) {
    if (IsTerminated()) return;
    if (received.IsRequest()) {
        if (received.Method() == SipMethod::Ack && m_Method == SipMethod::Bye) PostResult(result_code::kServerEnded);
    } else if (received.StatusCode() < kOk) {
        if (received.StatusCode() == kTrying && m_State == TransactionState::Trying) {
            m_State = TransactionState::Proceeding;
        }
    } else if (IsCompleted()) {
        m_State = TransactionState::Terminated;
    } else {
        m_State = TransactionState::Completed;
        OnFinalResponse(received);
        StopRetransmission();
    }
}

void NonInviteClientTransaction::OnFinalResponse(const SipMessage& response) {
    constexpr int kHighestReferSuccess = 203;
    const int code = response.StatusCode();
    const bool answerable = IsChallenge(code) && !m_InstantMessage.challenged;
    if (m_Method == SipMethod::Message && code >= kMultipleChoices && !answerable) {
        PostEvent(results::MessageFailed{m_InstantMessage, code});
    }

    if (m_Method == SipMethod::Options) {
        OnOptionsAnswer();
    } else if (m_Method == SipMethod::Info) {
        OnInfoAnswer(response);
    } else if (m_Method == SipMethod::Update && code == kAccepted) {
        OnUpdateAccepted(response);
    } else if (m_Method == SipMethod::Refer && code > kHighestReferSuccess) {
        PostEvent(results::ReferResult{response.CallId(), false});
        Terminate(code);
    } else if (answerable) {
        OnChallenge(response);
    } else if (m_Unregistering) {
        PostResult(result_code::kUnregistered);
    } else if (code == kOk) {
        OnOk(response);
    } else if (code == kAccepted || code == kBadEvent) {
        OnAcceptedOrBadEvent(response);
    } else if (m_Method == SipMethod::Publish && code == kIntervalTooBrief) {
        const ExpiresInfo expires = response.GetExpiresInfo();
        PostEvent(results::PublishResult{expires.entityTag, expires.minExpires, false});
        m_State = TransactionState::Terminated;
    } else {
        if (m_Method == SipMethod::Register) m_RetryAfter = response.RetryAfter();
        PostResult(code);
    }
}

void NonInviteClientTransaction::OnOptionsAnswer() {
    if (m_IsKeepAlive) {
        PostEvent(results::KeepAliveResult{m_Target, kOk});
        PostResult(kOk);
    } else {
        m_State = TransactionState::Terminated;
    }
}

void NonInviteClientTransaction::OnInfoAnswer(const SipMessage& response) {
    const std::string p2p = response.GetP2PHeaders().p2p;
    if (m_Eliminate) {
        PostEvent(results::PeerEliminated{m_Target});
        PostResult(kOk);
    } else if (!p2p.empty() && response.StatusCode() == kOk) {
        PostEvent(results::P2PInfoAnswer{response.GetToUser(), response.SourceAddress(), response.SourcePort(), p2p,
                                         response.Body()});
    } else {
        Terminate(kOk);
    }
}

void NonInviteClientTransaction::OnUpdateAccepted(const SipMessage& response) {
    SipMessage ack(m_Message->SharedConfig());
    ack.BuildInviteAck(*m_Message, "", true);
    Send(ack);
    PostEvent(results::InviteProgress{kAccepted, response.CallId(), response.Body()});
    Terminate(result_code::kUpdateEnded);
}

void NonInviteClientTransaction::OnChallenge(const SipMessage& response) {
    m_State = TransactionState::Terminated;
    const SipStackConfig& config = m_Message->Config();
    const std::string callId = config.keepCallIdOnRetry ? response.CallId() : "";
    if (m_Method == SipMethod::Message) {
        InstantMessage retry = m_InstantMessage;
        retry.challenged = true;
        PostEvent(results::MessageChallenge{response.Challenge(), response.StatusCode(), Id(), callId, retry});
    } else {
        PostEvent(results::Challenge{.serverKind = config.serverKind,
                                     .challenge = response.Challenge(),
                                     .method = m_Method,
                                     .code = response.StatusCode(),
                                     .transactionId = Id(),
                                     .callId = callId,
                                     .unregistering = m_Unregistering});
    }
}

void NonInviteClientTransaction::OnOk(const SipMessage& response) {
    const bool ocs = IsOcs(m_Message->Config());
    if (m_Method == SipMethod::Publish) {
        const ExpiresInfo expires = response.GetExpiresInfo();
        PostEvent(results::PublishResult{expires.entityTag, expires.expires, true});
    } else if (m_Method == SipMethod::Subscribe && ocs) {
        PostEvent(
            results::ContactsSubscribeResult{response.GetSubscribeResponseInfo(), WithoutLineBreaks(response.Body())});
    } else if (m_Method == SipMethod::Subscribe) {
        PostSubscribeAccepted(response);
    } else if (m_Method == SipMethod::Register) {
        m_RegisterExpires = response.GrantedExpiry(ContactUri(m_Message->Config()));
        if (ocs) m_OcsRegistration = response.GetOcsRegistrationHeaders();
    }
    PostResult(kOk);
}

void NonInviteClientTransaction::OnAcceptedOrBadEvent(const SipMessage& response) {
    m_State = TransactionState::Terminated;
    if (m_Method == SipMethod::Refer) {
        PostEvent(results::ReferResult{response.CallId(), true});
    } else if (m_Method != SipMethod::Subscribe) {
        return;
    } else if (response.StatusCode() == kAccepted) {
        PostSubscribeAccepted(response);
    }
    PostResult(response.StatusCode());
}

void NonInviteClientTransaction::PostSubscribeAccepted(const SipMessage& response) {
    PostEvent(results::SubscribeAccepted{response.ToTag(), response.RouteSet(), response.CallId(),
                                         response.GetExpiresInfo().expires});
}

}  // namespace ilumerio
