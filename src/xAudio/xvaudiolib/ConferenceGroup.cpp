#include "xAudio/xvaudiolib/ConferenceGroup.h"

namespace ilumerio {

bool ConferenceGroup::join(BridgeSlot slot) {
    if (std::ranges::count(m_Members, slot) > 0) return true;
    if (m_Members.size() == kMaxMembers) return false;
    for (const BridgeSlot member : m_Members) {
        m_Bridge.connectPort(member, slot);
        m_Bridge.connectPort(slot, member);
    }
    m_Members.push_back(slot);
    return true;
}

void ConferenceGroup::leave(BridgeSlot slot) {
    if (std::erase(m_Members, slot) == 0) return;
    for (const BridgeSlot member : m_Members) {
        m_Bridge.disconnectPort(member, slot);
        m_Bridge.disconnectPort(slot, member);
    }
}

}  // namespace ilumerio
