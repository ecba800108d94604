#include "xEngine/calls/CallContext.h"

#include "xSip/stack/SipStack.h"

namespace ilumerio {

bool CallContext::IsReachableBuddy(const std::string& sipId) const {
    const auto stack = components.sipStack.Get();
    if (!stack || buddies.StateOf(sipId) != BuddyState::Active) return false;
    const std::string presence = stack->GetPresence(sipId);
    return !presence.empty() && presence != kPresenceOffline;
}

}  // namespace ilumerio
