#pragma once

#include <set>

#include "xSip/stack/calls/CallRegistry.h"
#include "xSip/transaction/NS_Transaction.h"

namespace ilumerio::sip_stack {

/// Moves running calls to another instance of the account. The old one writes their state, the new one reads it, and an
/// UPDATE tells each peer where the media are now.
class Handoffs {
public:
    Handoffs(StackCore& core, CallRegistry& calls) : m_Core(core), m_Calls(calls) {}

    std::string StateInfo(const std::set<std::string>& callIds) const;
    void HandoffState(const std::string& state);

    void Handoff(const std::string& callId, const LocalMedia& media, const std::string& conferenceAttributes);
    void HandoffCollaboration(const std::string& callId, const LocalMedia& media, const CollaborationOffer& offer);
    void OnAccepted(const std::string& callId, const std::string& sdp);
    void OnFailure(const std::string& callId);

    // The peer's side.
    void OnUpdate(const SipMessage& update);
    void AcceptUpdate(const std::string& callId, const LocalMedia& media);
    void RejectUpdate(const std::string& callId);

private:
    void SendUpdate(Call& call);
    NS_Transaction* PendingUpdate(const std::string& callId) const;

    StackCore& m_Core;
    CallRegistry& m_Calls;
};

}  // namespace ilumerio::sip_stack
