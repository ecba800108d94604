/*
 * Sorts each NOTIFY by its content type, hands it to the part that knows the subscription, and
 * tells the engine what the body says. Take decides whether the NOTIFY belongs to us, and its
 * verdict picks the status of the reply. Transfer fragments are checked against the calls and
 * dialog documents against the watched extensions; the rest must first be known to the
 * subscriptions. During a sign-out the subscriptions alone decide.
 */
#include "xSip/stack/account/Notifications.h"

#include "xSip/stack/documents/PresenceDocument.h"
#include "xSip/stack/documents/ServerNotices.h"
#include "xUtil/Log.h"
#include "xUtil/text/Text.h"

namespace ilumerio::sip_stack {

void Notifications::OnNotify(const SipMessage& notify) {
    // Take runs while the response is being built, so its reports are made before the reply is
    // sent.
    m_Core.Reply(notify, notify.BuildMinimalResponse(Take(notify) ? sip_status::kOk : sip_status::kDoesNotExist));
}

bool Notifications::Take(const SipMessage& notify) {
    const SubscriptionInfo info = notify.GetSubscriptionInfo();
    if (m_Core.signingOut) return m_Subscriptions.OnNotifyWhileSigningOut(notify, info);

    if (info.contentType == "message/sipfrag") {
        // A transfer that is done ends the call, so only the call's peer may say so.
        if (info.event != "refer" || !m_Calls.FindDialogOf(notify, true)) return false;
        OnTransferProgress(notify);
        return true;
    }
    if (info.contentType == "application/dialog-info+xml") {
        return info.event == "dialog" && m_Extensions.OnNotify(notify, info);
    }

    // Asked before the body is read, so that a document without a subscription changes nothing. A
    // known subscription with a content type not listed below is still accepted.
    if (!m_Subscriptions.OnNotify(notify, info)) return false;
    if (info.contentType == "application/watcherinfo+xml") {
        OnWatchers(notify.Body());
    } else if (EqualsIgnoreCase(info.contentType, "application/pidf+xml")) {
        OnPresence(info.fromUser, notify.Body());
    } else if (EqualsIgnoreCase(info.contentType, "application/simple-message-summary")) {
        m_Core.Report(&StackCallback::OnMessageWaiting, ReadMessageSummary(notify.Body()));
    }
    return true;
}

void Notifications::OnTransferProgress(const SipMessage& notify) {
    // Some peers lose the first characters of the fragment.
    for (const char* success : {"SIP/2.0 200", "IP/2.0 200", "P/2.0 200", "/2.0 200"}) {
        // No body starts with two of these, so success is reported once at most. "SIP/2.0 100
        // Trying" matches none and reports nothing.
        if (!notify.Body().starts_with(success)) continue;
        Log(LogModule::Sip, "Transfer Complete = %s", notify.CallId());
        m_Core.Report(&StackCallback::OnTransferDone, notify.CallId());
    }
}

void Notifications::OnPresence(const std::string& user, const std::string& body) {
    if (user == m_Core.dialoutConfig.credentials.imsIdentity) return;
    const std::string presence = ReadPresenceDocument(body);
    Log(LogModule::Sip, "Presence For [%s] == %s", user, presence);
    // A document that yields no state leaves the stored presence as it was.
    if (presence.empty()) return;
    m_Presence.Set(user, presence);
    m_Core.Report(&StackCallback::OnPresence, user, presence);
}

void Notifications::OnWatchers(const std::string& body) {
    const auto info = WatcherInfo::Parse(body);
    // A body that cannot be parsed is dropped here, yet Take still returns true and the NOTIFY is
    // accepted.
    if (!info) return;

    const std::string& ownUser = m_Core.dialoutConfig.userName;
    for (const auto& [resource, watchers] : info->lists) {
        if (resource.starts_with("sip:" + ownUser)) m_Core.Report(&StackCallback::OnSignOutRequired);
    }
    for (const Watcher& watcher : m_Watchers.Merge(*info)) {
        if (watcher.user.empty() || watcher.user == ownUser) continue;
        Log(LogModule::Sip, "SUBSCRIBE From: %s Event = %s Status = %s", watcher.user, watcher.event, watcher.status);
        m_Core.Report(&StackCallback::OnWatcher, watcher.user, watcher.event, watcher.status, "");
    }
}

}  // namespace ilumerio::sip_stack
