#pragma once

#include "xSip/stack/calls/CallRegistry.h"

namespace ilumerio::sip_stack {

/// Places calls and sessions, and follows their first INVITE to its final answer.
class OutgoingCalls {
public:
    OutgoingCalls(StackCore& core, CallRegistry& calls) : m_Core(core), m_Calls(calls) {}

    bool Invite(std::string& callId, const CallSetup& setup, const std::string& conferenceAttributes);
    bool InviteCollaboration(std::string& callId, const CallSetup& setup, const CollaborationOffer& offer);

    void OnChallenge(const results::Challenge& challenge);
    void OnDialog(SipDialog dialog);
    void OnDialogEnded(const std::string& callId);
    void OnProgress(const results::InviteProgress& progress);
    void OnRejected(const results::CallRejected& rejection);
    /// A call that the callee forwarded is placed anew to the one it names, as if the callee had transferred it.
    void OnRedirected(const results::Redirected& redirection);
    void OnFailure(const std::string& transactionId);

    /// The peer answered before it saw our CANCEL, so it believes in a call that we have forgotten.
    void OnAnsweredAfterCancel(const SipMessage& answer);

    /// A response that no transaction took: its sender has not had our ACK.
    void OnStrayResponse(const SipMessage& response);

private:
    bool Place(std::string& callId, Call call);
    void SendInvite(Call& call, const SipChallenge& challenge = {}, std::string_view fromTag = {});

    StackCore& m_Core;
    CallRegistry& m_Calls;
};

}  // namespace ilumerio::sip_stack
