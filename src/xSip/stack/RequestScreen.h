#pragma once

#include "xSip/stack/calls/CallRegistry.h"

namespace ilumerio::sip_stack {

/// Turns away, before any transaction or topic sees them, the received messages that cannot be served as they stand:
/// malformed requests, those that ask for a version, a method or an extension that we lack, and calls from the dial-out
/// server whose offer we cannot take. Answers are stateless; the sender repeats its request and gets the same answer.
/// Used in the stack's turn, like the topics.
class RequestScreen {
public:
    RequestScreen(StackCore& core, CallRegistry& calls) : m_Core(core), m_Calls(calls) {}

    /// True when `request` was refused, and answered unless it was an ACK or no request at all.
    bool Refuses(const SipMessage& request) const;

    /// True when `response` must be dropped unread.
    static bool Drops(const SipMessage& response) { return !response.IsReadableResponse(); }

private:
    /// What a standard server's INVITE must offer: a session description whose codecs we have.
    std::optional<Refusal> CheckOffer(const SipMessage& invite) const;

    StackCore& m_Core;
    CallRegistry& m_Calls;
};

}  // namespace ilumerio::sip_stack
