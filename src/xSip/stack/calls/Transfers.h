#pragma once

#include "xSip/stack/calls/CallRegistry.h"

namespace ilumerio::sip_stack {

/// Call transfer (RFC 3515). The side that is asked places the new call, and tells the asking side how it goes.
class Transfers {
public:
    Transfers(StackCore& core, CallRegistry& calls) : m_Core(core), m_Calls(calls) {}

    bool Refer(const std::string& callId, const std::string& target);
    void OnReferResult(const results::ReferResult& result);

    void OnRefer(const SipMessage& refer);
    void SetReferringCall(const std::string& callId, const std::string& referringCallId);

    /// Once the new call is answered, the transferor's call is over.
    void NotifyRefer(const results::ReferProgress& progress);

private:
    StackCore& m_Core;
    CallRegistry& m_Calls;
};

}  // namespace ilumerio::sip_stack
