#pragma once

#include "xAudio/mediapath/stream/IoQueue.h"
#include "xAudio/mediapath/stream/MediaTransport.h"

namespace ilumerio {

struct UdpTransportParams {
    std::string localAddress;  ///< Empty for any.
    int localPort = 0;         ///< For RTP; RTCP takes the next.
    Endpoint remote;
    bool fixedRemoteAddress = false;  ///< Otherwise it follows a peer that is heard from elsewhere, as behind a NAT.
    bool keepAlive = false;
};

/// The RTP and RTCP sockets of one call.
class XAUdpTransport final : public MediaTransport {
public:
    /// Null when a port is taken. `queue` must outlive the transport.
    static std::unique_ptr<XAUdpTransport> Create(IoQueue& queue, const UdpTransportParams& params);

    XAUdpTransport(IoQueue& queue, const UdpTransportParams& params);  ///< For `Create`.
    ~XAUdpTransport() override;

    void Attach(Listener& listener) override;
    void SendRtp(ByteView prefix, ByteView packet) override;
    void SendRtcp(ByteView packet) override;

private:
    void onRtpReceived(Listener& listener, std::span<uint8_t> datagram, Endpoint source);
    void OnRxRtcp(Listener& listener, ByteView datagram, Endpoint source);

    IoQueue& m_Queue;
    const bool m_FixedRemoteAddress;
    Udp m_Rtp;
    Udp m_Rtcp;
    std::atomic<Endpoint> m_RemoteRtp;
    std::atomic<Endpoint> m_RemoteRtcp;

    // For the queue's thread only.
    Endpoint m_NewSource;
    int m_NewSourceCount = 0;
    bool m_RtcpHeard = false;
};

}  // namespace ilumerio
