#include "xSip/message/SharedLines.h"
#include "xSip/transaction/NonInviteClientTransaction.h"

namespace ilumerio {
namespace {

constexpr std::chrono::milliseconds kOptionsTimeout{48'000};
constexpr std::chrono::milliseconds kP2PInfoTimeout{72'000};

}  // namespace

void NonInviteClientTransaction::SendRegister(SipStackConfig& config, const SipChallenge& challenge,
                                              std::string_view callId, std::string_view fromTag) {
    m_Message.emplace(config).BuildRegister(challenge, callId, fromTag);
    if (IsOcs(config)) config.options.ntlm = m_Message->Config().options.ntlm;
    Start();
}

void NonInviteClientTransaction::SendUnregister(const SipStackConfig& config, const SipChallenge& challenge,
                                                std::string_view callId, std::string_view fromTag) {
    m_Unregistering = true;
    m_Message.emplace(config).BuildUnregister(challenge, callId, fromTag);
    Start();
}

void NonInviteClientTransaction::SendMessage(const SipStackConfig& config, InstantMessage message) {
    m_InstantMessage = std::move(message);
    m_Message.emplace(config).BuildMessage(m_InstantMessage);
    Start();
}

void NonInviteClientTransaction::SendMessageWithAuth(const SipStackConfig& config, InstantMessage message,
                                                     const SipChallenge& challenge, std::string_view callId) {
    m_InstantMessage = std::move(message);
    m_Message.emplace(config).BuildMessageWithAuth(m_InstantMessage, challenge, callId);
    Start();
}

void NonInviteClientTransaction::SendPublish(const SipStackConfig& config, bool withDocument,
                                             const SipChallenge& challenge, std::string_view callId) {
    m_Message.emplace(config).BuildPublish(withDocument, challenge, callId);
    Start();
}

void NonInviteClientTransaction::SendPresenceSubscribe(const SipStackConfig& config, SipSubscription subscription,
                                                       const SipChallenge& challenge) {
    m_Subscription = std::move(subscription);
    m_Message.emplace(config).BuildSubscribe(m_Subscription, challenge);
    Start();
}

void NonInviteClientTransaction::SendDialogSubscribe(const SipStackConfig& config, std::string_view target,
                                                     const SipChallenge& challenge, std::string_view callId) {
    m_Message.emplace(config).BuildDialogSubscribe(target, challenge, callId);
    Start();
}

void NonInviteClientTransaction::SendContactsSubscribe(const SipStackConfig& config) {
    m_Message.emplace(config).BuildRoamingContactsSubscribe();
    Start();
}

void NonInviteClientTransaction::SendBatchSubscribe(const SipStackConfig& config,
                                                    const std::vector<std::string>& buddies) {
    m_Message.emplace(config).BuildBatchSubscribe(buddies);
    Start();
}

void NonInviteClientTransaction::SendRoamingSelfSubscribe(const SipStackConfig& config) {
    m_Message.emplace(config).BuildRoamingSelfSubscribe();
    Start();
}

void NonInviteClientTransaction::SendProvisioningSubscribe(const SipStackConfig& config) {
    m_Message.emplace(config).BuildProvisioningSubscribe();
    Start();
}

void NonInviteClientTransaction::SendOptions(const SipStackConfig& config, std::string_view target,
                                             std::string_view contentType) {
    m_Message.emplace(config).BuildOptions(target, contentType);
    Start(kOptionsTimeout);
}

void NonInviteClientTransaction::SendKeepAliveOptions(const SipStackConfig& config, std::string_view target) {
    m_IsKeepAlive = true;
    m_Target = target;
    m_Message.emplace(config).BuildKeepAliveOptions(target);
    Start(kOptionsTimeout);
}

void NonInviteClientTransaction::SendInfo(const SipStackConfig& config, std::string_view target,
                                          std::string_view headerLines) {
    m_Message.emplace(config).BuildInfo(target, headerLines);
    Start();
}

void NonInviteClientTransaction::SendP2PInfo(const SipStackConfig& config, std::string_view target,
                                             std::string_view headerLines, std::string_view body, int maxForwards) {
    m_Target = target;
    m_Eliminate = headerLines.starts_with("P-P2P: action=Eliminate");
    m_Message.emplace(config).BuildP2PInfo(target, headerLines, body, maxForwards);
    Start(kP2PInfoTimeout, true);
}

void NonInviteClientTransaction::SendBye(const SipStackConfig& config, std::string_view remoteParty,
                                         const SipDialog& dialog, bool outgoing) {
    m_Message.emplace(config).BuildBye(remoteParty, dialog, outgoing);
    Start();
}

void NonInviteClientTransaction::SendRefer(const SipStackConfig& config, std::string_view remoteUser,
                                           std::string_view transferTarget, const SipDialog& dialog) {
    m_Message.emplace(config).BuildRefer(remoteUser, transferTarget, dialog);
    Start();
}

void NonInviteClientTransaction::SendReferNotify(const SipStackConfig& config, std::string_view remoteUser,
                                                 const SipDialog& dialog, int code) {
    m_Message.emplace(config).BuildReferNotify(remoteUser, dialog, code);
    Start();
}

void NonInviteClientTransaction::SendUpdate(const SipStackConfig& config, const SipCall& call,
                                            const VideoFormats& formats, const SipDialog& dialog,
                                            std::string_view headerName, const SipChallenge& challenge) {
    m_State = TransactionState::Proceeding;
    m_Message.emplace(config).BuildUpdate(call, formats, dialog, challenge, headerName);
    Start();
}

}  // namespace ilumerio
