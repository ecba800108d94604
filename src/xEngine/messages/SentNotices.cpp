// The instant messages that the engine sends by itself. The user's own chat lines are in calls/.

#include "xEngine/messages/ConfIM.h"
#include "xEngine/messages/Notices.h"
#include "xEngine/xEngine.h"
#include "xSip/stack/SipStack.h"
#include "xUtil/text/Text.h"

namespace ilumerio {

// The user's own id makes him the host of the chat, and closes the list of parties in the
// invitation.
void xEngine::StartGroupChat(const std::string& id, const std::vector<std::string>& invited) {
    m_GroupChats.Start(id, GetOwnSipId(), invited);
}

void xEngine::SendGroupChatMessage(const GroupChatMessage& message) {
    // Without a stack the message is lost; it is not kept for later.
    if (const auto stack = m_Components.sipStack.Get()) {
        stack->SendIM(message.Destination, message.Body, false, ConfIM::kContentType);
    }
}

// The body must stay exactly kNotSupportedReply: the receiving engine compares against it to avoid
// answering a refusal with another.
void xEngine::SendFeatureNotSupported(const std::string& sipId) {
    if (const auto stack = m_Components.sipStack.Get())
        stack->SendIM(sipId, kNotSupportedReply, false, kHtmlContentType);
}

void xEngine::SynchronizeEvent(const std::string& type, const std::string& status, const std::string& data) {
    for (const auto& [sipId, state] : m_Buddies.All()) {
        // Buddies in other states get no notice.
        if (state == BuddyState::Active || state == BuddyState::Blocked || state == BuddyState::IAmBlocked) {
            SynchronizeEvent2(sipId, type, status, data);
        }
    }
}

void xEngine::SynchronizeEvent2(const std::string& sipId, const std::string& type, const std::string& status,
                                const std::string& data) {
    const auto stack = m_Components.sipStack.Get();
    if (!stack) return;
    const std::string presence = stack->GetPresence(sipId);
    // A buddy who is offline or whose presence is unknown is skipped, and the notice is not
    // repeated when he comes online.
    if (presence.empty() || EqualsIgnoreCase(presence, kPresenceOffline)) return;
    stack->SendIM(sipId, SynchronizationNotice(type, status, data), false, kSynchronizationContentType);
}

void xEngine::RequestBalance(const std::string& server, const std::string& body, const std::string& intervalSeconds) {
    // Set before the requests start, because ReceiveBalance drops answers from anybody but this
    // server. It is kept even if there is no stack yet.
    m_BalanceServer.Set(server);
    if (const auto stack = m_Components.sipStack.Get()) {
        stack->StartBalanceRequests(server, body, std::chrono::seconds(ToInt(intervalSeconds)));
    }
}

void xEngine::UpdateMyBalance(std::chrono::milliseconds delay) {
    if (const auto stack = m_Components.sipStack.Get()) stack->RequestBalance(delay);
}

}  // namespace ilumerio
