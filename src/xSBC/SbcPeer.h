#pragma once

#include <string>
#include <string_view>

#include "platform/net/Endpoint.h"

namespace ilumerio {

/// A path to a peer. A lower one is better, except for `None`.
enum class Route { None = 0, Private = 1, Public = 2, Relay = 3 };

/// "private", "public" or "relay"; empty for `None`.
std::string_view RouteName(Route route);

/// `None` for any other text.
Route RouteOf(std::string_view name);

enum class PeerState { Listed = 0, Probed = 1, Confirmed = 2 };

/// Where a client's SIP socket is. The addresses are dotted texts, empty while unknown.
struct PeerNetwork {
    std::string privateAddress;
    int privatePort = 0;
    std::string publicAddress;
    int publicPort = 0;
    int natType = 0;

    /// Takes `source` as the address of the private or the public route.
    void Learn(Route route, Endpoint source);

    bool operator==(const PeerNetwork&) const = default;
};

struct SbcPeer {
    std::string buddy;
    std::string key;                 ///< The peer's own, under which messages to it are enciphered.
    Route visibility = Route::None;  ///< The route known to work.
    PeerNetwork network;
    int routePort = 0;  ///< The public port that the relay delivers to.
    PeerState state = PeerState::Listed;
    bool desktop = false;
};

/// What a peer-to-peer INFO says about its sender.
struct PeerNotice {
    std::string buddy;
    std::string key;  ///< Empty keeps the known one.
    Endpoint source;  ///< Where the datagram came from.
    std::string via;  ///< The name of the route that it took.
    PeerNetwork network;
    bool desktop = false;
};

/// What a call needs to know about the way to a peer.
struct PeerRoute {
    std::string key;
    Route visibility = Route::None;
    int natType = 0;
};

}  // namespace ilumerio
