#pragma once

#include <atomic>

#include "xEngine/xEngine.h"
#include "xSip/stack/StackCallback.h"

namespace ilumerio {

inline constexpr int kRegisteredStatus = 200;

/// Turns the SIP stack's reports into events. It takes only leaf locks, so the stack never waits for the engine.
class xEngine::StackAdapter final : public StackCallback {
public:
    explicit StackAdapter(xEngine& engine) : m_Engine(engine) {}

    void OnDone(DoneReason reason) override;
    void OnRegistrationStatus(int code) override;
    void OnLoggedOut() override;
    void OnSignOutRequired() override;
    bool AllowLogoutInstance() override;
    void OnSweeping() override;
    void OnCallArrived(const std::string& callId, SessionDescription&& offer) override;
    void OnCallStatus(const std::string& callId, CallStatusCode status,
                      std::optional<SessionDescription> description) override;
    void OnCallBusy(const std::string& callId, int) override;
    void OnCallKeys(const std::string& callId, const CryptoInfo& audio, const CryptoInfo& video) override;
    bool OnTransferRequested(const std::string& callId, const std::string& target) override;
    void OnTransferDone(const std::string& callId) override;
    bool HasSingleActiveCall() override;
    void OnMediaRemoved(const std::string& callId, const std::string& medium) override;
    void OnVideoRemoved(const std::string& callId) override;
    void OnDtmf(char digit, int) override;
    void OnPendingRequest(const std::string& target, int code) override;
    void OnPendingRequestNamed(const std::string& user, const std::string& requestName) override;
    void OnInstantMessage(const std::string& sender, const std::string& contentType, const std::string& body) override;
    void OnHtmlResponse(const std::string& target, const std::string& body) override;
    void OnMessageWaiting(const MessageSummary& summary) override;
    void OnWatcher(const std::string& user, const std::string&, const std::string&, const std::string& key) override;
    void OnPresence(const std::string& user, const std::string& presence) override;
    void OnPresenceLost(const std::string& user) override;
    void OnPeerUnreachable(const std::string& user) override;
    void OnBuddyAccepted(const std::string& user) override;
    void OnBuddyRemoved(const std::string& user) override;
    void OnSIPBuddyList(const std::string& source, const std::vector<std::string>& buddies) override;
    void OnExtensionState(const std::string& extension, bool ended) override;

private:
    xEngine& m_Engine;

    /// What the user was last told of the dial-out account: registered, as the sign-in says, until a REGISTER fails.
    std::atomic<int> m_ShownRegistration = kRegisteredStatus;
};

}  // namespace ilumerio
