#pragma once

#include "xSip/stack/core/StackCore.h"
#include "xSip/stack/peers/BuddyPresenceMap.h"

namespace ilumerio::sip_stack {

/// Instant messages, and the requests for the account's balance, which are messages too.
class Messaging {
public:
    Messaging(StackCore& core, const BuddyPresenceMap& presence) : m_Core(core), m_Presence(presence) {}

    void Send(InstantMessage message);
    void StartBalanceRequests(const std::string& target, const std::string& body, std::chrono::seconds interval);
    void RequestBalance(std::chrono::milliseconds delay = {});

    void OnRequest(const SipMessage& request);
    void OnChallenge(const results::MessageChallenge& challenge);
    void OnFailure(const InstantMessage& message);
    void OnTextMessageAccepted();

private:
    StackCore& m_Core;
    const BuddyPresenceMap& m_Presence;
    std::optional<InstantMessage> m_BalanceRequest;
};

}  // namespace ilumerio::sip_stack
