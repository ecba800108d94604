// What a change in the buddy list means for the peer and for the UI.

#include "xEngine/xEngine.h"
#include "xSBC/SBC.h"
#include "xSip/stack/SipStack.h"
#include "xUtil/text/FormatString.h"

namespace ilumerio {
namespace {

constexpr char kPresencePackage[] = "presence";

/// While it lives, the thread's announcements leave a few at a time, in their order, sealed side by side.
class Announcements {
public:
    explicit Announcements(std::shared_ptr<SBC> sbc) : m_Sbc(std::move(sbc)) {
        if (m_Sbc) m_Batch.emplace(*m_Sbc);
    }

private:
    std::shared_ptr<SBC> m_Sbc;
    std::optional<SBC::Batch> m_Batch;
};

}  // namespace

void xEngine::AnnounceTo(const std::string& sipId) {
    constexpr int kReplyRounds = 1;
    if (const auto stack = m_Components.sipStack.Get()) stack->P2PActive(sipId, kReplyRounds, kPresenceOnline);
}

void xEngine::SetBuddyState(const Buddy& buddy) {
    if (!m_Components.sipStack.Get()) return;
    if (m_Buddies.Set(buddy) && buddy.state == BuddyState::Active) AnnounceTo(buddy.sipId);
}

void xEngine::SetBuddyState(const std::string& entry) {
    SetBuddyState(Buddy::Parse(entry));
}

void xEngine::SetBuddyStates(const std::vector<std::string>& entries) {
    const Announcements announcements(m_Components.sbc.Get());
    for (const std::string& entry : entries)
        SetBuddyState(entry);
}

void xEngine::RemoveBuddy(const std::string& sipId) {
    const auto stack = m_Components.sipStack.Get();
    if (!stack) return;
    switch (m_Buddies.Remove(sipId).value_or(BuddyState::Unset)) {
    case BuddyState::Active:
    case BuddyState::Pending:
    case BuddyState::RemovedWhileBlocked:
        stack->UnsubscribePresence(sipId);
        break;
    case BuddyState::Blocked:
    case BuddyState::IAmBlocked:
        stack->Subscribe(sipId, kPresencePackage);
        break;
    case BuddyState::Unset:
    case BuddyState::Authorize:
        break;
    }
}

void xEngine::BuddyCheck(const std::vector<std::string>& entries) {
    std::vector<Buddy> listed;
    for (const std::string& entry : entries)
        listed.push_back(Buddy::Parse(entry));
    const BuddyList::Differences differences = m_Buddies.Reconcile(listed);

    const auto stack = m_Components.sipStack.Get();
    const Announcements announcements(m_Components.sbc.Get());
    for (const auto& [buddy, showOnline] : differences.changes) {
        if (buddy.state == BuddyState::Active) AnnounceTo(buddy.sipId);
        if (showOnline) PostToUi<PresenceMessage>(buddy.sipId, kPresenceOnline);
        if (buddy.state == BuddyState::IAmBlocked) {
            Post<WatcherMessage>(buddy.sipId, "", WatcherMessage::Operation::Unsubscribe);
            // Straight to the UI: on the engine's queue a presence would count as the buddy's own, and unblock us.
            PostToUi<PresenceMessage>(buddy.sipId, kPresenceOffline);
            if (stack) stack->RemovePresence(buddy.sipId);
        }
    }
    if (const auto& buddy = differences.firstUnlisted) {
        const bool wasAsking = buddy->state == BuddyState::Authorize;
        PostToUi<BuddyOpMessage>(buddy->sipId, wasAsking ? BuddyOp::AuthorizationRemoved : BuddyOp::Removed);
        if (stack) stack->ScheduleFlushPeer(buddy->sipId);
    }
}

void xEngine::NotifyContact(const std::string& sipId, ContactNotice notice) {
    const auto stack = m_Components.sipStack.Get();
    if (!stack || sipId.empty()) return;
    const bool deleted = notice == ContactNotice::Deleted;
    stack->Info(sipId, deleted ? FormatString("P-Subscription: deleted;id=%s\r\n", GetOwnSipId()) : "");
}

void xEngine::HandleWatcher(const WatcherMessage& message) {
    using Operation = WatcherMessage::Operation;
    bool subscribe = message.Op == Operation::Subscribe;
    if (message.Op == Operation::Request) {
        const auto before = m_Buddies.OnRequest(message.User);
        if (!before) PostToUi<AuthRequestMessage>(message.User, message.DisplayName, true);
        if (before == BuddyState::Pending) PostToUi<AuthRequestMessage>(message.User, "", false);
        subscribe = before == BuddyState::IAmBlocked;
    }

    const auto stack = m_Components.sipStack.Get();
    if (stack && subscribe) stack->Subscribe(message.User, kPresencePackage);
    if (stack && message.Op == Operation::Unsubscribe) stack->UnsubscribePresence(message.User);
}

void xEngine::EngineBuddyNotice(const BuddyOpMessage& message) {
    const bool changed = (message.Op == BuddyOp::Accepted && m_Buddies.OnAccepted(message.Buddy)) ||
                         (message.Op == BuddyOp::Removed && m_Buddies.Erase(message.Buddy));
    if (changed) PostToUi<BuddyOpMessage>(message);
}

}  // namespace ilumerio
