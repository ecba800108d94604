#pragma once

#include <cstdint>
#include <string>

/// The small values that go into the builders of `SipMessage` and come out of its accessors.
namespace ilumerio {

enum class ChallengeKind { None = 0, WwwAuthenticate = 1, ProxyAuthenticate = 2 };

/// A server's demand for credentials. A request built with an empty one carries none.
struct SipChallenge {
    ChallengeKind kind = ChallengeKind::None;
    std::string text;
};

struct InstantMessage {
    std::string target;
    std::string contentType;
    std::string body;
    bool whiteboard = false;
    bool whiteboardRecord = false;
    bool isTextMessage = false;  ///< An SMS: the balance is asked for once it is accepted.
    bool challenged = false;     ///< This is the second attempt; another challenge fails the message.
    bool viaDialout = false;     ///< Through the telephone provider's account, whose challenge is not kept.
};

struct DialogInfo {
    std::string from;  ///< The From value up to its tag.
    std::string to;    ///< The To value up to its tag.
    std::string contact;
    std::string fromUser;
};

struct ExpiresInfo {
    int32_t expires = 0;
    int32_t minExpires = 0;
    std::string entityTag;
};

/// Of a NOTIFY.
struct SubscriptionInfo {
    std::string state;  ///< The whole Subscription-State line, with its name.
    std::string event;
    std::string fromUser;
    std::string contact;
    std::string contentType;
};

struct SubscribeResponseInfo {
    int32_t expires = 0;
    std::string contentType;
    std::string event;
    std::string state;
};

struct P2PHeaders {
    std::string subscription;  ///< The P-Subscription value.
    std::string p2p;           ///< The P-P2P value.
};

/// Of an "OCS" registrar's 200.
struct OcsRegistration {
    std::string keepAlive;
    std::string authenticationInfo;
    std::string contact;
};

}  // namespace ilumerio
