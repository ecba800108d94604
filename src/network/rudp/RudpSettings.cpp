/*
 * Maps a call record to connection settings: the direct path is filled in first, and a relayed
 * call then overwrites the peer's address and adds a probe address and a prefix.
 */
#include "network/rudp/RudpSettings.h"

namespace ilumerio {

RudpSettings RudpSettings::ForSession(const CallRecord& call, RudpPayloadType payloadType) {
    const CallRelayInfo& route = call.P2P;
    RudpSettings settings{.localAddress = call.A.LocalAddress,
                          .localPort = call.A.LocalPort,
                          .peerHost = call.A.RemoteAddress,
                          .peerPort = call.A.RemotePort,
                          .key = route.MediaKey,
                          .rtpHeader = route.Reserved,
                          .payloadType = payloadType};
    // Both flags are needed; otherwise the prefix stays empty, and AcceptSender treats the path as
    // direct and may follow the peer to a new address.
    if (route.Relay && route.ViaRelayServer) {
        settings.peerHost = route.RelayLinkAddress;
        settings.peerPort = route.RelayLinkPort;
        settings.probeHost = route.RelayServerAddress;
        settings.probePort = route.RelayServerPort;
        settings.prefix = ToBytes(route.ARoutingHdr);
    }
    return settings;
}

}  // namespace ilumerio
