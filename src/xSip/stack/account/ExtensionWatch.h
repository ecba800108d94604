#pragma once

#include "xSip/stack/core/StackCore.h"

namespace ilumerio::sip_stack {

/// Watches whether other extensions of the dial-out server are in a call (RFC 4235).
class ExtensionWatch {
public:
    explicit ExtensionWatch(StackCore& core) : m_Core(core) {}

    /// An extension that is watched already gets a new subscription in place of its old one.
    void Watch(const std::vector<std::string>& extensions);

    void OnChallenge(const results::Challenge& challenge);
    void OnAccepted(const std::string& callId);

    /// False when the NOTIFY is about an extension that we do not watch.
    bool OnNotify(const SipMessage& notify, const SubscriptionInfo& info);

private:
    struct ExtensionSubscription {
        std::string extension;
        std::string callId;
        SipChallenge challenge;
        int challenges = 0;  ///< In a row.
    };

    ExtensionSubscription* FindByCallId(const std::string& callId);
    void Subscribe(const std::string& extension);
    void Send(const ExtensionSubscription& subscription);

    StackCore& m_Core;
    std::map<std::string, ExtensionSubscription> m_Subscriptions;  ///< By extension. None is ever removed.
};

}  // namespace ilumerio::sip_stack
