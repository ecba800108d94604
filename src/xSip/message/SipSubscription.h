#pragma once

#include <cstdint>
#include <string>

namespace ilumerio {

enum class SubscriptionState { None = 0, Active = 1, Pending = 2, Terminated = 3 };

/// Our subscription to one event package of one user.
struct SipSubscription {
    std::string target;
    int32_t expiry = 0;  ///< Seconds; 0 ends the subscription.
    std::string event;   ///< "presence", "presence.winfo" or another package.
    std::string callId;
    std::string localTag;
    std::string remoteTag;
    SubscriptionState state = SubscriptionState::None;
    std::string route;
    bool ending = false;
    bool confirmed = false;
};

}  // namespace ilumerio
