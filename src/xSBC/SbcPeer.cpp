/*
 * Turns routes into the texts that notices carry and back, and files a datagram's source under the
 * route it took. Both directions share one set of names, so they cannot drift apart.
 */
#include "xSBC/SbcPeer.h"

namespace ilumerio {

std::string_view RouteName(Route route) {
    switch (route) {
    case Route::Private:
        return "private";
    case Route::Public:
        return "public";
    case Route::Relay:
        return "relay";
    case Route::None:
        break;
    }
    return {};
}

Route RouteOf(std::string_view name) {
    for (const Route route : {Route::Private, Route::Public, Route::Relay})
        if (name == RouteName(route)) return route;
    return Route::None;
}

// `Relay` and `None` leave both addresses as they are.
void PeerNetwork::Learn(Route route, Endpoint source) {
    if (route == Route::Private) {
        privateAddress = source.AddressText();
        privatePort = source.port;
    } else if (route == Route::Public) {
        publicAddress = source.AddressText();
        publicPort = source.port;
    }
}

}  // namespace ilumerio
