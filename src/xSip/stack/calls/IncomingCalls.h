#pragma once

#include "xSip/stack/calls/CallRegistry.h"
#include "xSip/transaction/InviteServerTransaction.h"

namespace ilumerio::sip_stack {

/// Takes and answers new calls and sessions, and ends calls of either direction.
class IncomingCalls {
public:
    IncomingCalls(StackCore& core, CallRegistry& calls) : m_Core(core), m_Calls(calls) {}

    void Ok(const std::string& callId, const LocalMedia& media);
    bool SessionProgress(const std::string& callId, const LocalMedia& media);
    void Redirect(const std::string& callId, const std::string& target);
    void EndCall(const std::string& callId);

    void OnInvite(SipMessage&& invite);
    void OnOffer(results::IncomingInvite&& invite);

    /// The caller cancelled, or never acknowledged our answer.
    void OnAbandoned(const std::string& transactionId);

    /// A provider never acknowledged our 200 to the call's INVITE or to a re-INVITE, given by the transaction and the
    /// Call-ID: the far end may think the call goes on, so it gets a BYE.
    void OnUnconfirmed(const std::string& transactionId, const std::string& dialogCallId);

    /// The ACK of a 2xx, which belongs to no transaction.
    void OnAck(const SipMessage& ack);
    void OnBye(const SipMessage& bye);

private:
    /// Null unless the call is an incoming one that waits for our answer.
    InviteServerTransaction* Unanswered(const Call* call) const;

    StackCore& m_Core;
    CallRegistry& m_Calls;
};

}  // namespace ilumerio::sip_stack
