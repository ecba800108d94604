#pragma once

#include <memory>
#include <optional>
#include <string>

#include "settings/MasterConfig.h"
#include "settings/ServiceConfig.h"
#include "settings/UserDataConfig.h"
#include "xEngine/calls/CallTable.h"
#include "xEngine/components/Components.h"
#include "xEngine/contacts/BuddyList.h"
#include "xEngine/contacts/OwnPresence.h"
#include "xEngine/ports/PortTable.h"
#include "xUtil/EngineEvent.h"

namespace ilumerio {

/// What the steps of a call ask of the engine. They may hold the call lock, and nothing here waits for another thread.
class CallHost {
public:
    virtual ~CallHost() = default;

    virtual bool Post(std::unique_ptr<EngineEvent> event) = 0;
    virtual void PostToUi(std::unique_ptr<EngineEvent> event) = 0;
    virtual void SetBusyPresence(BusyOperation operation) = 0;
    virtual std::string LocalAddress() const = 0;
    virtual std::string TonePath(const std::string& name) const = 0;

    /// The local port that takes datagrams into the tunnel. Empty outside tunnel mode.
    virtual std::optional<uint16_t> TunnelMediaPort() const = 0;
};

/// The parts of the engine that calls work with. The steps in this folder take it as their first argument; one that
/// also takes a record or a conference expects the call lock to be held.
struct CallContext {
    CallHost& host;
    CallTable& table;
    PortTable& ports;
    const Components& components;
    const BuddyList& buddies;
    const ServiceConfig& service;
    const MasterConfig& config;
    const UserDataConfig& userData;

    /// Queues work for the engine's thread.
    template <typename Event>
    bool Post(Event event) const {
        return host.Post(std::make_unique<Event>(std::move(event)));
    }

    template <typename Event>
    void Show(Event event) const {
        host.PostToUi(std::make_unique<Event>(std::move(event)));
    }

    std::string OwnSipId() const { return config.GetSip().UserName; }
    bool IsBuddy(const std::string& sipId) const { return buddies.StateOf(sipId).has_value(); }

    /// Whether the peer is an active buddy who is online.
    bool IsReachableBuddy(const std::string& sipId) const;

    // The only ways into and out of the table, so that each call holds exactly one busy reference while it is there.
    CallRecord& Enter(CallSet& calls, CallRecord call) const;
    CallRecord Remove(CallSet& calls, const CallRecord& call) const;
};

}  // namespace ilumerio
