/*
 * Wires the stack's topics around one shared StackCore and feeds them from two sides. Socket
 * events and alarms come in through the private listener methods, which post work to the core.
 * Results of transactions come back through the callback given to the core, and HandleResult
 * passes them on. Outside callers go through Lock, which holds a turn while they use a topic.
 */
#pragma once

#include "xSip/stack/RequestScreen.h"
#include "xSip/stack/account/Notifications.h"
#include "xSip/stack/account/Registration.h"
#include "xSip/stack/calls/CallChanges.h"
#include "xSip/stack/calls/Handoffs.h"
#include "xSip/stack/calls/IncomingCalls.h"
#include "xSip/stack/calls/OutgoingCalls.h"
#include "xSip/stack/calls/Transfers.h"
#include "xSip/stack/peers/Messaging.h"
#include "xSip/stack/peers/PeerRequests.h"
#include "xSip/stack/peers/PeerSignalling.h"

namespace ilumerio::sip_stack {

/// The inside of a `SipStack`: its topics, and the routing of received messages and transaction results to them.
class UserAgent final : private SipTransportListener {
public:
    /// The topics, for the length of one turn.
    class Locked {
    public:
        // The turn lives as long as this object: in `agent.Lock()->calls.Find(id)` the temporary
        // covers the whole statement. A topic pointer kept beyond that is no longer covered.
        explicit Locked(UserAgent& agent) : m_Agent(agent), m_Turn(agent.core) {}
        UserAgent* operator->() const { return &m_Agent; }

    private:
        UserAgent& m_Agent;
        StackCore::Turn m_Turn;
    };

    Locked Lock() { return Locked(*this); }

    void HandleSIPMessage(ReceivedText received);

    // Must stay ahead of the topics: they bind to it as they are constructed, in declaration
    // order, and are destroyed before it. Its callbacks use members that do not exist yet at this
    // point, so they must not run during construction.
    StackCore core{*this, [this](TransactionResult&& result) { HandleResult(std::move(result)); },
                   [this] { calls.EndTurn(); }};
    BuddyPresenceMap presence;

    Publication publication{core};
    Subscriptions subscriptions{core};
    ExtensionWatch extensions{core};
    RoamingContacts contacts{core};
    CallRegistry calls{core};
    RequestScreen screen{core, calls};
    Notifications notifications{core, calls, subscriptions, extensions, presence};
    Registration registration{core, publication, subscriptions, contacts};

    OutgoingCalls outgoing{core, calls};
    IncomingCalls incoming{core, calls};
    CallChanges changes{core, calls};
    Transfers transfers{core, calls};
    Handoffs handoffs{core, calls};

    KeepAlives keepAlives{core, presence};
    PeerSignalling signalling{core, presence, keepAlives};
    PeerRequests requests{core, presence, keepAlives};
    Messaging messaging{core, presence};

private:
    void OnText(ReceivedText received) override;
    void OnAlarm() override;
    void OnConnect(bool ok) override;
    void OnSocketError(SocketErrorCode code, SipPath path) override;

    // In UserAgent.cpp.
    void HandleInTransaction(Transaction& transaction, const SipMessage& message);
    // True means that the refusal has already gone out, so the caller must stop.
    bool RefusesMerged(const SipMessage& request);
    void RefuseMerged(const SipMessage& request);
    // These take the message over: a new call's transaction keeps it.
    void HandleRequest(SipMessage&& request);
    void HandleInvite(SipMessage&& invite);

    // In UserAgentResults.cpp.
    void HandleResult(TransactionResult&& result);
    void HandleAuthenticate(const results::Challenge& challenge);
    void HandleRequestResult(const results::Result& result);
    void HandleInviteProgress(const results::InviteProgress& progress);

    // Raised when a text is queued and lowered just before it is handled, so the text in work does
    // not count towards the limit.
    std::atomic<size_t> m_WaitingTexts = 0;
};

}  // namespace ilumerio::sip_stack
