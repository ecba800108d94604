#include "xEngine/components/StackAdapter.h"

#include "xUtil/Log.h"

namespace ilumerio {

void xEngine::StackAdapter::OnDone(DoneReason reason) {
    Log(LogModule::Engine, "xEngine::OnDone Type = %d.", static_cast<int>(reason));
    if (reason == DoneReason::SignedOut) m_Engine.Post(EngineEventType::SignedOut);
    if (reason == DoneReason::LoggedOut) m_Engine.Post(EngineEventType::LoggedOut);
    if (reason == DoneReason::SocketFailed) {
        // The stack has stopped, so the session cannot go on, whatever the adapter's state.
        m_Engine.m_SipStackFailed = true;
        m_Engine.Post(EngineEventType::NetworkCheck);
    }
}

void xEngine::StackAdapter::OnRegistrationStatus(int code) {
    Log(LogModule::Engine, "REGISTRATION STATUS: %d", code);
    // Only the dial-out account registers: the user hears when it stops being reachable, and when it is again.
    if (m_ShownRegistration.exchange(code) != code)
        m_Engine.PostToUi<RegisterResponseMessage>(SignInResult::Registered, code, true);
}

void xEngine::StackAdapter::OnLoggedOut() {
    m_Engine.Post(EngineEventType::LoggedOut);
}

void xEngine::StackAdapter::OnSignOutRequired() {
    m_Engine.PostToUi<RegisterResponseMessage>(SignInResult::BuddyCheck);
}

bool xEngine::StackAdapter::AllowLogoutInstance() {
    return false;  // A second sign-in logs this one out, without taking its calls over.
}

void xEngine::StackAdapter::OnSweeping() {
    m_Engine.Post(EngineEventType::Sweeping);
}

void xEngine::StackAdapter::OnCallArrived(const std::string& callId, SessionDescription&& offer) {
    if (!offer.Audio.MediaValid && !offer.Video.MediaValid && !offer.Collab.MediaValid) return;
    m_Engine.Post<CallArrivedMessage>(callId, std::move(offer));
}

void xEngine::StackAdapter::OnCallStatus(const std::string& callId, CallStatusCode status,
                                         std::optional<SessionDescription> description) {
    m_Engine.Post<CallStatusMessage>(callId, status, std::move(description));
}

void xEngine::StackAdapter::OnCallBusy(const std::string& callId, int) {
    m_Engine.Post<CallStatusMessage>(callId, CallStatusCode::Busy);
}

void xEngine::StackAdapter::OnCallKeys(const std::string& callId, const CryptoInfo& audio, const CryptoInfo& video) {
    m_Engine.Post<CallKeysMessage>(callId, audio, video);
}

bool xEngine::StackAdapter::OnTransferRequested(const std::string& callId, const std::string& target) {
    if (m_Engine.m_Calls.IsBeingTransferred(callId)) return false;
    m_Engine.Post<CallStatusMessage>(callId, CallStatusCode::TransferRequested, std::nullopt, target);
    return true;
}

void xEngine::StackAdapter::OnTransferDone(const std::string& callId) {
    m_Engine.Post<CallStatusMessage>(callId, CallStatusCode::TransferDone);
}

bool xEngine::StackAdapter::HasSingleActiveCall() {
    return m_Engine.m_Calls.HasSingleActiveCall();
}

void xEngine::StackAdapter::OnMediaRemoved(const std::string& callId, const std::string& medium) {
    m_Engine.Post<VideoRemovedMessage>(callId, medium, false);
}

void xEngine::StackAdapter::OnVideoRemoved(const std::string& callId) {
    m_Engine.Post<VideoRemovedMessage>(callId, "video", true);
}

void xEngine::StackAdapter::OnDtmf(char digit, int) {
    m_Engine.PlayDTMFTone(digit);
}

void xEngine::StackAdapter::OnPendingRequest(const std::string& target, int code) {
    m_Engine.PostToUi<PendingRequestMessage>(target, "", code);
}

void xEngine::StackAdapter::OnPendingRequestNamed(const std::string& user, const std::string& requestName) {
    m_Engine.Post<PendingRequestMessage>(user, requestName);
}

void xEngine::StackAdapter::OnInstantMessage(const std::string& sender, const std::string& contentType,
                                             const std::string& body) {
    m_Engine.Post<IMReceivedMessage>(contentType, sender, body);
}

void xEngine::StackAdapter::OnHtmlResponse(const std::string& target, const std::string& body) {
    m_Engine.PostToUi<IMNoticeMessage>(body, IMNoticeCode::Offline, target, true);
}

void xEngine::StackAdapter::OnMessageWaiting(const MessageSummary& summary) {
    m_Engine.PostToUi<MessageSummaryMessage>(summary);
}

void xEngine::StackAdapter::OnWatcher(const std::string& user, const std::string&, const std::string&,
                                      const std::string& key) {
    m_Engine.Post<WatcherMessage>(user, key);
}

void xEngine::StackAdapter::OnPresence(const std::string& user, const std::string& presence) {
    m_Engine.Post<PresenceMessage>(user, presence);
}

void xEngine::StackAdapter::OnPresenceLost(const std::string& user) {
    m_Engine.Post<PresenceMessage>(user, "");
}

void xEngine::StackAdapter::OnPeerUnreachable(const std::string& user) {
    m_Engine.Post<PeerLostMessage>(user);
}

void xEngine::StackAdapter::OnBuddyAccepted(const std::string& user) {
    m_Engine.Post<BuddyOpMessage>(user, BuddyOp::Accepted);
}

void xEngine::StackAdapter::OnBuddyRemoved(const std::string& user) {
    m_Engine.Post<BuddyOpMessage>(user, BuddyOp::Removed);
}

void xEngine::StackAdapter::OnSIPBuddyList(const std::string& source, const std::vector<std::string>& buddies) {
    std::vector<ListedBuddy> listed;
    for (const std::string& sipId : buddies)
        listed.push_back({sipId, sipId, kPresenceOffline});
    Log(LogModule::Engine, "xEngine::OnSIPBuddyList  Sending %d sip buddies to UI.", listed.size());
    m_Engine.PostToUi<BuddyListMessage>(source, std::move(listed));
}

void xEngine::StackAdapter::OnExtensionState(const std::string& extension, bool ended) {
    m_Engine.PostToUi<ExtensionStateMessage>(extension, ended);
}

}  // namespace ilumerio
