/*
 * Keeps one subscription per extension in a map and tells the engine how the calls of those
 * extensions stand. A new entry gets a fresh Call-ID, and by it the answers to its SUBSCRIBE find
 * their way back: a challenge is stored and the request sent again, an acceptance sets the refresh
 * timer. A NOTIFY is matched by the extension in its contact instead.
 */
#include "xSip/stack/account/ExtensionWatch.h"

#include "xSip/message/SharedLines.h"
#include "xSip/transaction/NonInviteClientTransaction.h"
#include "xUtil/text/Identifiers.h"
#include "xUtil/text/Text.h"

namespace ilumerio::sip_stack {
namespace {

/// A minute before the hour that we ask for has passed.
constexpr std::chrono::minutes kRefreshDelay{59};

std::string RefreshTimer(const std::string& callId) {
    return "SUBD." + callId;
}

}  // namespace

void ExtensionWatch::Watch(const std::vector<std::string>& extensions) {
    for (const std::string& extension : extensions) {
        if (!extension.empty()) Subscribe(extension);
    }
}

void ExtensionWatch::OnChallenge(const results::Challenge& challenge) {
    ExtensionSubscription* subscription = FindByCallId(challenge.callId);
    // The count rises before the test and goes back to zero on acceptance, so credentials that
    // keep being refused cannot make us send for ever.
    if (!subscription || ++subscription->challenges > kMaxAnsweredChallenges) return;
    subscription->challenge = challenge.challenge;
    Send(*subscription);
}

void ExtensionWatch::OnAccepted(const std::string& callId) {
    ExtensionSubscription* subscription = FindByCallId(callId);
    if (!subscription) return;
    subscription->challenges = 0;
    // The timer may hold this pointer, because a std::map never moves its entries and Subscribe
    // overwrites an entry in place.
    m_Core.timers.Restart(RefreshTimer(callId), kRefreshDelay, [this, subscription] {
        // Without a stored challenge the refresh starts over under a new Call-ID; with one, the
        // same Call-ID and challenge are sent again.
        subscription->challenge.kind == ChallengeKind::None ? Subscribe(subscription->extension) : Send(*subscription);
    });
}

bool ExtensionWatch::OnNotify(const SipMessage& notify, const SubscriptionInfo& info) {
    const std::string extension = UserOf(info.contact);
    if (!m_Subscriptions.contains(extension)) return false;
    const std::string state = TextBetween(notify.Body(), "<state>", "</state>");
    // The flag is true for these two spellings alone; any other state, such as "confirmed", gives
    // false.
    m_Core.Report(&StackCallback::OnExtensionState, extension, state == "terminated" || state == "cancelled");
    return true;
}

ExtensionWatch::ExtensionSubscription* ExtensionWatch::FindByCallId(const std::string& callId) {
    for (auto& [extension, subscription] : m_Subscriptions) {
        if (subscription.callId == callId) return &subscription;
    }
    return nullptr;
}

void ExtensionWatch::Subscribe(const std::string& extension) {
    ExtensionSubscription& subscription = m_Subscriptions[extension];
    // Must come before the Call-ID changes, since the timer's name is made from it: the old timer
    // could not be found afterwards and would still fire.
    m_Core.timers.Stop(RefreshTimer(subscription.callId));
    // A refresh passes the entry's own `extension` in here; the new value is built in full before
    // it is assigned, so that reference is read in time.
    subscription = {.extension = extension, .callId = MakeUniqueId()};
    Send(subscription);
}

void ExtensionWatch::Send(const ExtensionSubscription& subscription) {
    m_Core.Open<NonInviteClientTransaction>([&](auto& request) {
        request.SendDialogSubscribe(m_Core.dialoutConfig, subscription.extension, subscription.challenge,
                                    subscription.callId);
    });
}

}  // namespace ilumerio::sip_stack
