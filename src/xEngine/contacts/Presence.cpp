// The user's own presence and that of the buddies.

#include "xEngine/xEngine.h"
#include "xSip/stack/SipStack.h"
#include "xUtil/Log.h"

namespace ilumerio {
namespace {

/// The provider needs a moment to charge a call.
constexpr std::chrono::milliseconds kBalanceDelayAfterCall{2500};

// Never returns an empty text, which `EnginePresenceCheck` would take for a lost buddy when
// `RefreshBuddyPresence` posts it.
std::string KnownPresence(const std::shared_ptr<SipStack>& stack, const std::string& sipId) {
    const std::string presence = stack ? stack->GetPresence(sipId) : "";
    return presence.empty() ? kPresenceOffline : presence;
}

}  // namespace

void xEngine::SetPresenceMode(bool appearOffline, const std::string& presence) {
    if (appearOffline) {
        m_Presence.AppearOffline();
        Post(EngineEventType::ResetBusy);
    } else {
        m_Presence.Reappear(presence);
    }
}

void xEngine::PublishPresence(const std::string& presence, bool byCall) {
    // The stack gets the text before the event is posted, so that handling `SendPresence` finds
    // the new one.
    if (const auto stack = m_Components.sipStack.Get()) stack->SetPresenceText(presence);
    Post(EngineEventType::SendPresence);
    if (byCall) PostToUi<PresenceMessage>("", presence);
}

void xEngine::EngineSendPresence() {
    const auto stack = m_Components.sipStack.Get();
    // `All` returns a copy, so the list's lock is not held while the stack sends.
    for (const Buddy& buddy : m_Buddies.All()) {
        if (stack && buddy.state == BuddyState::Active) stack->P2PPresence(buddy.sipId, "");
    }
}

bool xEngine::IsBusyPresenceEnabled() const {
    const auto stack = m_Components.sipStack.Get();
    return stack && stack->IsPublished();
}

void xEngine::SetBusyPresence(BusyOperation operation) {
    // The order matters: while the stack is absent or unpublished, the short circuit leaves the
    // count of busy references untouched.
    if (!IsBusyPresenceEnabled() || !m_Presence.SetBusy(operation)) return;
    // Each release that gets this far asks for the balance, even while another call still holds
    // "Busy": two calls that end make two requests.
    if (operation != BusyOperation::Take) UpdateMyBalance(kBalanceDelayAfterCall);
}

std::string xEngine::GetBuddyPresence(const std::string& sipId) const {
    // Asked before the stack, so a blocked contact reads as "Blocked" whatever presence the stack
    // has for it.
    if (m_Buddies.StateOf(sipId) == BuddyState::Blocked) return kPresenceBlocked;
    return KnownPresence(m_Components.sipStack.Get(), sipId);
}

void xEngine::RefreshBuddyPresence(const std::string& sipId) {
    Post<PresenceMessage>(sipId, KnownPresence(m_Components.sipStack.Get(), sipId));
}

void xEngine::PlayOnlineTone() {
    if (m_UserData.GetPreferences().AlertWhenContactComesOnline == "0") Post(EngineEventType::OnlineTone);
}

void xEngine::EnginePresenceCheck(const PresenceMessage& message) {
    Log(LogModule::Engine, "Received Presence message for %s with presence %s.\n", message.From, message.Presence);
    if (message.Presence.empty()) {
        // A contact in the list has its state marked unknown, and the UI is told to check; for a
        // stranger the stack is only given a flush to schedule.
        if (m_Buddies.OnPresenceLost(message.From)) {
            PostToUi<RegisterResponseMessage>(SignInResult::BuddyCheck);
        } else if (const auto stack = m_Components.sipStack.Get()) {
            stack->ScheduleFlushPeer(message.From);
        }
        return;
    }

    const BuddyList::PresenceVerdict verdict = m_Buddies.OnPresence(message.From);
    // The buddy list decides what the presence means, and one that it does not want shown ends
    // here, before any announcement or message to the UI.
    if (!verdict.show) return;
    Log(LogModule::Sip, "EnginePresenceCheck[%s-%s]", message.From, message.Presence);
    if (verdict.unblockedUs) AnnounceTo(message.From);
    PostToUi<PresenceMessage>(message.From, message.Presence, verdict.seenBefore);
}

}  // namespace ilumerio
