#pragma once

#include "platform/net/UdpSocket.h"
#include "xUtil/sync/MultimediaTimer.h"

namespace ilumerio {

/// Keeps the NAT mapping of a port that only receives open, by sending `kPayload` from it every two seconds.
/// It sends through the port's own socket, since forging the source would take a privileged raw socket.
class RawUdpSender final : public MultimediaTimer {
public:
    /// What the peer gets: it tells the peer that this port sends nothing else.
    static constexpr std::string_view kPayload = "0123456789";

    /// Keeps its own handle on `source`, so the port stays bound while this object lives.
    RawUdpSender(const UdpSocket& source, Endpoint destination);
    ~RawUdpSender() override;

    bool Start();

private:
    bool OnTimer() override;

    const UdpSocket m_Socket;
    const Endpoint m_Destination;
};

}  // namespace ilumerio
