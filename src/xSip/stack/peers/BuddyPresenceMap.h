#pragma once

#include <string>
#include <unordered_map>

#include "xSip/stack/documents/PresenceDocument.h"

namespace ilumerio::sip_stack {

/// The last presence that each buddy was known to have.
class BuddyPresenceMap {
public:
    /// Empty for an unknown buddy.
    std::string Get(const std::string& buddy) const {
        const auto found = m_Presence.find(buddy);
        return found == m_Presence.end() ? "" : found->second;
    }

    bool IsOffline(const std::string& buddy) const { return Get(buddy) == kPresenceOffline; }
    bool IsOnline(const std::string& buddy) const { return m_Presence.contains(buddy) && !IsOffline(buddy); }

    /// True when that is news.
    bool Set(const std::string& buddy, const std::string& presence) {
        return std::exchange(m_Presence[buddy], presence) != presence;
    }

    /// An unknown buddy stays unknown.
    void SetOffline(const std::string& buddy) {
        if (m_Presence.contains(buddy)) m_Presence[buddy] = kPresenceOffline;
    }

    void Remove(const std::string& buddy) { m_Presence.erase(buddy); }

private:
    std::unordered_map<std::string, std::string> m_Presence;
};

}  // namespace ilumerio::sip_stack
