#pragma once

#include "model/CallMedia.h"
#include "model/CallRelayInfo.h"
#include "platform/net/Endpoint.h"
#include "xUtil/Bytes.h"

namespace ilumerio {

/// How datagrams reach a peer: directly, or behind a header through the relay.
struct VideoRoute {
    Endpoint destination;
    Bytes relayHeader;

    static VideoRoute Of(const CallMedia& media, const CallRelayInfo& relay) {
        if (!relay.Relay || !relay.ViaRelayServer) return {Endpoint::From(media.RemoteAddress, media.RemotePort)};
        return {Endpoint::From(relay.RelayLinkAddress, relay.RelayLinkPort), ToBytes(relay.VRoutingHdr)};
    }

    bool IsRelayed() const { return !relayHeader.empty(); }
    bool operator==(const VideoRoute&) const = default;
};

}  // namespace ilumerio
