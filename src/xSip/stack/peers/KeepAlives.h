#pragma once

#include "xSip/stack/core/StackCore.h"
#include "xSip/stack/peers/BuddyPresenceMap.h"

namespace ilumerio::sip_stack {

/// Asks each buddy that is reached directly whether it is still there, with one OPTIONS at a time.
class KeepAlives {
public:
    KeepAlives(StackCore& core, BuddyPresenceMap& presence) : m_Core(core), m_Presence(presence) {}

    /// After a sign of life: the next question comes one interval from now, if the route is direct.
    void Restart(const std::string& buddy);
    void Stop(const std::string& buddy);

    /// Forgets a question that is still unanswered.
    void Withdraw(const std::string& buddy);

    void OnResult(const results::KeepAliveResult& result);

private:
    bool IsDirect(const std::string& buddy) const;
    void SendKeepAlive(const std::string& buddy);

    StackCore& m_Core;
    BuddyPresenceMap& m_Presence;
    std::unordered_map<std::string, std::string> m_Outstanding;  ///< Transaction ids, by buddy.
};

}  // namespace ilumerio::sip_stack
