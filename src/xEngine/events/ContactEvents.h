#pragma once

#include <string>
#include <vector>

#include "xEngine/events/EngineEventType.h"

namespace ilumerio {

enum class BuddyOp { Accepted = 0, Removed = 1, AuthorizationRemoved = 2 };

struct ListedBuddy {
    std::string Id;
    std::string Name;
    std::string Presence;
};

/// For the engine, which hands it on to the UI when the sender is an active buddy.
struct PresenceMessage final : EngineEvent {
    PresenceMessage(std::string from, std::string presence, bool seenBefore = false)
        : EngineEvent(EngineEventType::Presence),
          From(std::move(from)),
          Presence(std::move(presence)),
          SeenBefore(seenBefore) {}

    std::string From;      ///< Empty for the user's own presence.
    std::string Presence;  ///< Empty when the buddy is no longer reached.
    bool SeenBefore;       ///< False for an active buddy's first presence.
};

/// For the engine: a contact asks to be a buddy, or a presence subscription is to change.
struct WatcherMessage final : EngineEvent {
    enum class Operation { Request, Subscribe, Unsubscribe };

    WatcherMessage(std::string user, std::string displayName, Operation op = Operation::Request)
        : EngineEvent(EngineEventType::Watcher), User(std::move(user)), DisplayName(std::move(displayName)), Op(op) {}

    std::string User;
    std::string DisplayName;
    Operation Op;
};

/// For the UI: a contact asks to be a buddy, or agrees to be one.
struct AuthRequestMessage final : EngineEvent {
    AuthRequestMessage(std::string from, std::string aid, bool auth)
        : EngineEvent(EngineEventType::Watcher), From(std::move(from)), Aid(std::move(aid)), Auth(auth) {}
    std::string ToXml() const override;

    std::string From;
    std::string Aid;
    bool Auth;  ///< True for a request to answer, false for the answer to ours.
};

/// For the engine, which hands it on to the UI when it changed the buddy list.
struct BuddyOpMessage final : EngineEvent {
    BuddyOpMessage(std::string buddy, BuddyOp op)
        : EngineEvent(EngineEventType::BuddyOp), Buddy(std::move(buddy)), Op(op) {}
    std::string ToXml() const override;

    std::string Buddy;
    BuddyOp Op;
};

/// For the UI: a group of a corporate presence server.
struct BuddyListMessage final : EngineEvent {
    BuddyListMessage(std::string group, std::vector<ListedBuddy> buddies)
        : EngineEvent(EngineEventType::BuddyList), Group(std::move(group)), Buddies(std::move(buddies)) {}
    std::string ToXml() const override;

    std::string Group;
    std::vector<ListedBuddy> Buddies;
};

/// For the UI: whether a telephone extension is in use.
struct ExtensionStateMessage final : EngineEvent {
    ExtensionStateMessage(std::string extension, bool onHook)
        : EngineEvent(EngineEventType::ExtensionState), Extension(std::move(extension)), OnHook(onHook) {}
    std::string ToXml() const override;

    std::string Extension;
    bool OnHook;
};

}  // namespace ilumerio
