#include "xEngine/calls/CallContext.h"

#include "xSip/stack/SipStack.h"

namespace ilumerio {

bool CallContext::IsReachableBuddy(const std::string& sipId) const {
    const auto stack = components.sipStack.Get();
    if (!stack || buddies.StateOf(sipId) != BuddyState::Active) return false;
    const std::string presence = stack->GetPresence(sipId);
    return !presence.empty() && presence != kPresenceOffline;
}

CallRecord& CallContext::Enter(CallSet& calls, CallRecord call) const {
    if (!call.Collab.IsCollab) host.SetBusyPresence(BusyOperation::Take);
    const std::string callId = call.CallId;
    return calls.Records.emplace(callId, std::move(call)).first->second;
}

CallRecord CallContext::Remove(CallSet& calls, const CallRecord& call) const {
    if (!call.Collab.IsCollab) host.SetBusyPresence(BusyOperation::Release);
    return std::move(calls.Records.extract(call.CallId).mapped());
}

}  // namespace ilumerio
