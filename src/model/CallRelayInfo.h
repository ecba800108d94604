#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ilumerio {

/// An enciphered relay header, ready to go in front of a datagram.
using RoutingHeader = std::array<uint8_t, 24>;

/// How a call's two streams, A and V, reach the peer.
struct CallRelayInfo {
    bool Relay = false;           ///< The peer's private address is out of reach, so public ones are advertised.
    bool ViaRelayServer = false;  ///< Every datagram goes to the relay link, behind its stream's routing header.
    int32_t NatType = 0;

    std::string AAddress;  ///< Advertised to the peer when `Relay` is set.
    int32_t APort = 0;
    RoutingHeader ARoutingHdr{};
    bool ATunnel = false;
    uint16_t ATunnelChannel = 0;
    std::string ATunnelName;

    std::string VAddress;
    int32_t VPort = 0;
    RoutingHeader VRoutingHdr{};
    bool VTunnel = false;
    uint16_t VTunnelChannel = 0;
    std::string VTunnelName;

    std::string RelayLinkAddress;  ///< Where relayed media is sent.
    int32_t RelayLinkPort = 0;
    std::string RelayServerAddress;  ///< Where probes go to keep the NAT open.
    int32_t RelayServerPort = 0;

    bool Reserved = false;  ///< Puts an RTP-like header on reliable-UDP datagrams; no call sets it.
    std::string MediaKey;   ///< 16 characters; empty for a peer that is no buddy.
    bool VideoPaused = false;
    bool VideoCanPause = false;
};

}  // namespace ilumerio
