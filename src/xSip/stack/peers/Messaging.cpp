#include "xSip/stack/peers/Messaging.h"

#include "xSip/transaction/NS_Transaction.h"
#include "xSip/transaction/NonInviteClientTransaction.h"

namespace ilumerio::sip_stack {
namespace {

/// Leaves the service time to charge for a text message.
constexpr std::chrono::seconds kBalanceDelay{2};

}  // namespace

void Messaging::Send(InstantMessage message) {
    if (message.contentType == "application/im-iscomposing+xml" && !m_Presence.IsOnline(message.target)) return;
    const SipChallenge& challenge = m_Core.challenges[SipMethod::Message];
    const SipStackConfig& account = m_Core.Account(message.viaDialout);
    m_Core.Open<NonInviteClientTransaction>([&](auto& request) {
        if (challenge.kind == ChallengeKind::None || message.viaDialout)
            return request.SendMessage(account, std::move(message));
        request.SendMessageWithAuth(account, std::move(message), challenge);
    });
}

void Messaging::StartBalanceRequests(const std::string& target, const std::string& body,
                                     std::chrono::seconds interval) {
    m_BalanceRequest = {.target = target, .contentType = "text/plain", .body = body};
    RequestBalance();
    if (interval.count() > 0) m_Core.timers.Repeat("BALANCE", interval, [this] { RequestBalance(); });
}

void Messaging::RequestBalance(std::chrono::milliseconds delay) {
    if (!m_BalanceRequest) return;
    // The balance server belongs to the telephone provider, whose account carries it when there is one.
    m_BalanceRequest->viaDialout = m_Core.dialoutConfig.dialoutActive;
    if (delay.count() == 0) return Send(*m_BalanceRequest);
    m_Core.timers.Start("BALANCEREQ", delay, [this] { RequestBalance(); });
}

void Messaging::OnRequest(const SipMessage& request) {
    if (m_Core.signingOut) return m_Core.Reply(request, request.BuildResponse(sip_status::kOk));
    m_Core.Open<NS_Transaction>([&](auto& transaction) { transaction.Complete(request.Config(), request); });
}

void Messaging::OnChallenge(const results::MessageChallenge& challenge) {
    InstantMessage message = challenge.message;
    // The provider's challenge must not go to the peers, who have their own.
    if (!message.viaDialout) m_Core.challenges[SipMethod::Message] = challenge.challenge;
    message.whiteboardRecord = message.isTextMessage = false;
    m_Core.Open<NonInviteClientTransaction>([&](auto& request) {
        request.SendMessageWithAuth(m_Core.Account(message.viaDialout), message, challenge.challenge, challenge.callId);
    });
}

void Messaging::OnFailure(const InstantMessage& message) {
    if (message.whiteboard || message.isTextMessage || message.contentType != "text/html") return;
    m_Core.Report(&StackCallback::OnHtmlResponse, message.target, message.body);
}

void Messaging::OnTextMessageAccepted() {
    RequestBalance(kBalanceDelay);
}

}  // namespace ilumerio::sip_stack
