/*
 * Keeps our SUBSCRIBE dialogs in one list and renews them by timer until they are ended or the
 * server gives them up. New subscriptions, refreshes and endings pass through SendSubscribe, which
 * finds or makes the record, and Send, which opens a transaction for it. Answers and NOTIFYs come
 * back by Call-ID and update the record's tags, expiry and state, then set the next refresh. A
 * refresh timer calls Subscribe again, so the record's state decides whether the request stays in
 * the dialog or begins a new one.
 */
#include "xSip/stack/account/Subscriptions.h"

#include <algorithm>

#include "xSip/message/SharedLines.h"
#include "xSip/transaction/NonInviteClientTransaction.h"
#include "xUtil/Log.h"
#include "xUtil/text/Identifiers.h"
#include "xUtil/text/Text.h"

namespace ilumerio::sip_stack {
namespace {

using namespace std::chrono_literals;

constexpr int32_t kExpiry = 900;
constexpr auto kRefreshMargin = 60s;
constexpr auto kRetryDelay = 900s;
constexpr auto kRetryAfterLostDialog = 2s;
constexpr auto kRetryAfterDeactivation = 1s;

const std::string kPresence = "presence";
const std::string kWatcherInfo = "presence.winfo";

// Named by Call-ID, so it must be stopped before a record's Call-ID changes.
std::string RefreshTimer(const SipSubscription& subscription) {
    return "SUB." + subscription.callId;
}

// Named by target and event, since the record and its Call-ID are gone by the time a retry is due.
std::string RetryTimer(const std::string& target, const std::string& event) {
    return FormatString("SUBSCRIBE.RETRANSMIT[%s|%s]", target, event);
}

// A grant of 900 seconds is refreshed after 840. One of 60 or less has no room for the margin and
// is refreshed at half its time, so 40 gives 20.
std::chrono::seconds RefreshDelay(int32_t expiry) {
    const std::chrono::seconds granted(expiry);
    return granted > kRefreshMargin ? granted - kRefreshMargin : granted / 2;
}

// Needs both the server's 200 and a NOTIFY with a state that we could read. They may come in
// either order, so neither is enough alone.
bool IsEstablished(const SipSubscription& subscription) {
    return subscription.confirmed && subscription.state != SubscriptionState::None;
}

// Takes the word between the colon and the first semicolon: "Subscription-State:
// active;expires=600" gives Active. An unknown word gives None, which OnNotify takes as no news.
SubscriptionState StateOf(const std::string& stateLine) {
    const std::string word = ToUpper(Trimmed(TextBetween(stateLine, ":", ";")));
    if (word == "ACTIVE") return SubscriptionState::Active;
    if (word == "PENDING") return SubscriptionState::Pending;
    return word == "TERMINATED" ? SubscriptionState::Terminated : SubscriptionState::None;
}

}  // namespace

void Subscriptions::Subscribe(const std::string& target, const std::string& event) {
    SendSubscribe(kExpiry, target, event);
}

void Subscriptions::UnsubscribePresence(const std::string& target) {
    // Marked before sending, so that the next NOTIFY in this dialog removes the record instead of
    // setting a new refresh.
    if (Record* record = Find(target, kPresence)) record->ending = true;
    SendSubscribe(0, target, kPresence);
}

void Subscriptions::SubscribeOwnWatchers() {
    Subscribe(OwnIdentity(), kWatcherInfo);
}

void Subscriptions::UnsubscribeOwnWatchers() {
    // One that our server is still to answer is ended in the dialog that its answer opens (`OnAccepted`).
    const Record* record = Find(OwnIdentity(), kWatcherInfo);
    // SendSubscribe would remove an unconfirmed record together with its request, and the answer
    // would then find nothing to end.
    if (record && !record->confirmed && HasOpenRequest(*record)) return;
    SendSubscribe(0, OwnIdentity(), kWatcherInfo);
}

void Subscriptions::EndBuddySubscriptions() {
    // On a copy, since ending a subscription may remove it. Our own watchers' request is left to its answer, which
    // our own server gives: cancelled, it would leave the server holding a subscription that we never end.
    for (const Record& record : std::list(m_Records)) {
        // The copy serves here because requests are found by Call-ID. SendSubscribe looks up the
        // real record by target and event.
        if (!IsEstablished(record) && record.event != kWatcherInfo) CancelRequests(record);
        if (record.event == kPresence) SendSubscribe(0, record.target, kPresence);
    }
}

size_t Subscriptions::CountPending() const {
    // EndBuddySubscriptions sets no mark, so a subscription that it ends counts until its 200
    // arrives during sign-out or its record is removed.
    const auto isPending = [](const Record& record) { return record.confirmed && !record.ending; };
    return static_cast<size_t>(std::count_if(m_Records.begin(), m_Records.end(), isPending));
}

bool Subscriptions::OnChallenge(const results::Challenge& challenge) {
    Record* record = FindByCallId(challenge.callId);
    if (!record) return false;
    // Kept for the method, not for the record: the next SUBSCRIBE of another subscription is built
    // with it too.
    m_Core.challenges[SipMethod::Subscribe] = challenge.challenge;
    // The count restarts with each SendSubscribe. Past the limit nothing more is sent, but the
    // challenge still counts as handled, since the Call-ID is ours.
    if (++record->challenges <= kMaxAnsweredChallenges) Send(*record);
    return true;
}

bool Subscriptions::OnAccepted(const results::SubscribeAccepted& answer) {
    Record* record = FindByCallId(answer.callId);
    if (!record) return false;
    if (m_Core.signingOut) {
        record->ending = true;
        // This answers our own ending request. Another one would be answered in the same way,
        // without end.
        if (record->expiry == 0) return true;
        // Accepted after the sign-out began: ended at once, in the dialog that this answer opens.
        record->remoteTag = answer.toTag;
        record->route = answer.routeSet;
        record->confirmed = true;
        // Makes Send build an ending request, and makes its answer stop at the check above.
        record->expiry = 0;
        record->challenges = 0;
        Send(*record);
        return true;
    }
    record->remoteTag = answer.toTag;
    record->route = answer.routeSet;
    record->confirmed = true;
    record->expiry = answer.expiry;
    // A NOTIFY that came before this answer may have set the timer already. With a granted expiry
    // of 0 it stays stopped.
    m_Core.timers.Stop(RefreshTimer(*record));
    if (answer.expiry > 0) RefreshAfter(*record, RefreshDelay(answer.expiry));
    return true;
}

// Acts on two codes only; after another one the record stays as it is. The record is removed
// before the retry, so the retry begins a new dialog with a new Call-ID.
void Subscriptions::OnFailure(const SipSubscription& request, int code) {
    if (code != sip_status::kRequestTimeout && code != sip_status::kDoesNotExist) return;
    const Record* record = Find(request.target, request.event);
    if (!record) return;
    Remove(*record);
    if (request.expiry == 0) return;  // We wanted it gone.
    // The request is captured by value, because the timer fires long after the record has gone.
    m_Core.timers.Restart(RetryTimer(request.target, request.event),
                          code == sip_status::kRequestTimeout ? kRetryDelay : kRetryAfterLostDialog,
                          [this, request] { Subscribe(request.target, request.event); });
}

bool Subscriptions::OnNotify(const SipMessage& notify, const SubscriptionInfo& info) {
    Record* record = FindByCallId(notify.CallId());
    // The Call-ID alone is not enough: sender, event and our own tag, which a NOTIFY carries in
    // its To, must match as well.
    if (!record || record->target != info.fromUser || record->event != info.event || record->localTag != notify.ToTag())
        return false;
    if (record->ending) {
        Remove(*record);
        return true;
    }

    // The NOTIFY shows that the SUBSCRIBE has arrived.
    auto* request = m_Core.transactions.FindByCallId<NonInviteClientTransaction>(
        record->callId, [](const Transaction& open) { return !open.IsCompleted(); });
    if (request && record->event == kPresence) request->StopRetransmission();

    const SubscriptionState state = StateOf(info.state);
    // An unreadable state leaves the last known one in place.
    if (state != SubscriptionState::None) record->state = state;
    if (state == SubscriptionState::Terminated) {
        // This may remove the record, so nothing after it may touch the record.
        OnTerminated(*record, info.state);
    } else if (record->state == SubscriptionState::Terminated) {
        // Reached when this state is unreadable and the last one was Terminated.
        RefreshAfter(*record, kRetryDelay);
    } else {
        const std::string expires = TextAfter(info.state, "expires=");
        // Without "expires=" our own 900 seconds are assumed, so the refresh comes after 840. With
        // "expires=300" it comes after 240.
        record->expiry = expires.empty() ? kExpiry : ToInt(expires);
        RefreshAfter(*record, RefreshDelay(record->expiry));
    }
    return true;
}

bool Subscriptions::OnNotifyWhileSigningOut(const SipMessage& notify, const SubscriptionInfo& info) {
    const Record* record = FindByCallId(notify.CallId());
    const bool terminated = StateOf(info.state) == SubscriptionState::Terminated;
    // A NOTIFY without a record counts as found unless it says that its subscription has
    // terminated.
    const bool found = record || !terminated;
    Log(LogModule::Sip,
        "NOTIFY Message Recv On SignOut\nCallId=%s\nSubscriptionStateHeader=%s\nEventHeader=%s\nWho=%s\n"
        "ContactHeader=%s\nContentType=%s\n--------Subscription Found=%s\n\n",
        notify.CallId(), info.state, info.event, info.fromUser, info.contact, info.contentType,
        found ? "true" : "false");
    if (record && terminated) Remove(*record);
    return found;
}

// The reason decides what follows: some end the subscription for good, a deactivation is tried
// again after a second under new identifiers, and the others wait for the server's retry-after or,
// without one, 900 seconds.
void Subscriptions::OnTerminated(Record& record, const std::string& stateLine) {
    const std::string reason = ToUpper(TextBetween(stateLine, "reason=", ";"));
    if (reason.starts_with("REJECTED") || reason.starts_with("TIMEOUT") || reason.starts_with("NORESOURCE")) {
        Remove(record);
    } else if (reason.starts_with("DEACTIVATED")) {
        // Stopped under the old Call-ID. After the change its name could no longer be formed, and
        // it would fire beside the new timer.
        m_Core.timers.Stop(RefreshTimer(record));
        record.callId = MakeUniqueId();
        record.localTag = MakeUniqueId();
        RefreshAfter(record, kRetryAfterDeactivation);
    } else {
        const std::string retryAfter = TextBetween(stateLine, "retry-after=", ";");
        RefreshAfter(record, retryAfter.empty() ? kRetryDelay : std::chrono::seconds(ToInt(retryAfter)));
    }
}

void Subscriptions::SendSubscribe(int32_t expiry, const std::string& target, const std::string& event) {
    if (!m_Core.dialoutConfig.presenceEnabled) return;
    // This request takes the place of a waiting retry, which would otherwise send a second one
    // later.
    m_Core.timers.Stop(RetryTimer(target, event));

    Record* record = Find(target, event);
    // The server's 200 opened the dialog: a subscription is ended in it even before its first NOTIFY.
    const bool inDialog = record && (IsEstablished(*record) || (expiry == 0 && record->confirmed));
    // A record that has no usable dialog is dropped with its timer and requests. A second
    // Subscribe before the first 200 therefore starts afresh under a new Call-ID. The pointer is
    // cleared first, so that the next step makes a new record.
    if (record && !inDialog) Remove(*std::exchange(record, nullptr));
    if (!record) {
        // Without a dialog there is nothing to end at the server.
        if (expiry == 0) return;
        record = &m_Records.emplace_back(
            Record{{.target = target, .event = event, .callId = MakeUniqueId(), .localTag = MakeUniqueId()}});
    }
    // The next refresh is set by the answer or the NOTIFY, from the time that the server grants.
    m_Core.timers.Stop(RefreshTimer(*record));
    record->expiry = expiry;
    record->challenges = 0;
    Send(*record);
}

void Subscriptions::Send(const Record& record) {
    m_Core.Open<NonInviteClientTransaction>([&](auto& request) {
        request.SendPresenceSubscribe(m_Core.dialoutConfig, record, m_Core.challenges[SipMethod::Subscribe]);
    });
}

void Subscriptions::RefreshAfter(const Record& record, std::chrono::seconds delay) {
    // At least a second, so that a grant of 1, halved to 0, does not fire at once. The target and
    // event are copied, since the record may be removed before the timer fires.
    m_Core.timers.Restart(RefreshTimer(record), std::max(delay, 1s),
                          [this, target = record.target, event = record.event] { Subscribe(target, event); });
}

void Subscriptions::CancelRequests(const Record& record) {
    const auto any = [](const Transaction&) { return true; };
    // The search gives one transaction at a time, completed ones included, and each turn removes
    // it, which ends the loop.
    while (const auto* request = m_Core.transactions.FindByCallId<NonInviteClientTransaction>(record.callId, any))
        m_Core.transactions.Remove(request->Id());
}

bool Subscriptions::HasOpenRequest(const Record& record) const {
    const auto open = [](const Transaction& request) { return !request.IsCompleted(); };
    return m_Core.transactions.FindByCallId<NonInviteClientTransaction>(record.callId, open) != nullptr;
}

// Needs a reference to the element in the list itself, since elements are compared by address. A
// copy would lose its timer and requests but leave the record. The reference is dead afterwards.
void Subscriptions::Remove(const Record& record) {
    m_Core.timers.Stop(RefreshTimer(record));
    CancelRequests(record);
    m_Records.remove_if([unwanted = &record](const Record& other) { return &other == unwanted; });
}

// The pointer stays good while other records come and go, as the list never moves its elements.
Subscriptions::Record* Subscriptions::Find(const std::string& target, const std::string& event) {
    for (Record& record : m_Records) {
        if (record.target == target && record.event == event) return &record;
    }
    return nullptr;
}

Subscriptions::Record* Subscriptions::FindByCallId(const std::string& callId) {
    for (Record& record : m_Records) {
        if (record.callId == callId) return &record;
    }
    return nullptr;
}

// Serves as the record's key, so subscribing and unsubscribing must both take it from here.
const std::string& Subscriptions::OwnIdentity() const {
    const SipStackConfig& account = m_Core.dialoutConfig;
    return IsIms(account) ? account.credentials.imsIdentity : account.userName;
}

}  // namespace ilumerio::sip_stack
