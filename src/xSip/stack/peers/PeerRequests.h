#pragma once

#include "xSip/stack/peers/KeepAlives.h"

namespace ilumerio::sip_stack {

/// OPTIONS and INFO, apart from the notices of `PeerSignalling`: signing out, taking over a session, ending a
/// relation and asking to add a party.
class PeerRequests {
public:
    PeerRequests(StackCore& core, BuddyPresenceMap& presence, KeepAlives& keepAlives)
        : m_Core(core), m_Presence(presence), m_KeepAlives(keepAlives) {}

    void SendOptions(const std::string& target, const std::string& notice);
    void SendInfo(const std::string& user, const std::string& headerLines);
    void AnswerPendingRequest(const std::string& requestName, bool accept);

    void OnOptions(const SipMessage& request);
    void OnInfo(const SipMessage& request);
    void OnDtmf(const std::string& contentType, const std::string& body);

private:
    void Accept(const SipMessage& request) { m_Core.Reply(request, request.BuildResponse(sip_status::kOk)); }
    void OnSignedOut(const std::string& buddy);
    void OnLogoutInstance(const SipMessage& request);
    void Sweep(const SipMessage& request, const std::string& parameters);
    void OnAddParty(const SipMessage& request);

    StackCore& m_Core;
    BuddyPresenceMap& m_Presence;
    KeepAlives& m_KeepAlives;
};

}  // namespace ilumerio::sip_stack
