#pragma once

#include "network/tcp/ClientStream.h"
#include "platform/net/UdpSocket.h"
#include "xTunnel/TunnelClient.h"
#include "xTunnel/TunnelFrame.h"

namespace ilumerio {

/// The sockets of a tunnel, which belong to its thread.
struct TunnelLink {
    struct Connection {
        ClientStream stream;
        TunnelFrameReader frames{TunnelFrameReader::Sender::Server};
    };

    /// Two connections, so that signalling never waits behind media.
    Connection sip;
    Connection media;
    UdpSocket udp;  ///< Where the local applications send.

    bool Open(const TunnelParams& params, const ClientStream::Waiter& wait);
    ClientStream& Stream(bool forSip) { return (forSip ? sip : media).stream; }
};

}  // namespace ilumerio
