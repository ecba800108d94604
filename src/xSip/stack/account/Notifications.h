/*
 * Declares the single entry point for incoming NOTIFYs and the handlers behind it. The objects it
 * is given are held by reference and must outlive it; the watcher lists are its own.
 */
#pragma once

#include "xSip/stack/account/ExtensionWatch.h"
#include "xSip/stack/account/Subscriptions.h"
#include "xSip/stack/calls/CallRegistry.h"
#include "xSip/stack/documents/WatcherInfo.h"
#include "xSip/stack/peers/BuddyPresenceMap.h"

namespace ilumerio::sip_stack {

/// Answers every NOTIFY, and reports what its body says.
class Notifications {
public:
    Notifications(StackCore& core, CallRegistry& calls, Subscriptions& subscriptions, ExtensionWatch& extensions,
                  BuddyPresenceMap& presence)
        : m_Core(core),
          m_Calls(calls),
          m_Subscriptions(subscriptions),
          m_Extensions(extensions),
          m_Presence(presence) {}

    void OnNotify(const SipMessage& notify);

private:
    /// False when we have no such subscription.
    bool Take(const SipMessage& notify);
    // Speaks up on a success status alone; other progress goes by without a report.
    void OnTransferProgress(const SipMessage& notify);
    void OnPresence(const std::string& user, const std::string& body);
    void OnWatchers(const std::string& body);

    StackCore& m_Core;
    CallRegistry& m_Calls;
    Subscriptions& m_Subscriptions;
    ExtensionWatch& m_Extensions;
    BuddyPresenceMap& m_Presence;
    // Lives as long as this object, so each watcher document is merged with the lists kept from
    // earlier ones.
    WatcherLists m_Watchers;
};

}  // namespace ilumerio::sip_stack
