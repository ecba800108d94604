#include "xAudio/mediapath/stream/XAUdpTransport.h"

#include "xUtil/Log.h"

namespace ilumerio {
namespace {

constexpr int kPacketsToFollow = 50;

Endpoint RtcpBeside(Endpoint rtp) {
    return {rtp.address, static_cast<uint16_t>(rtp.port + 1)};
}

}  // namespace

std::unique_ptr<XAUdpTransport> XAUdpTransport::Create(IoQueue& queue, const UdpTransportParams& params) {
    auto transport = std::make_unique<XAUdpTransport>(queue, params);
    if (!transport->m_Rtp.Open() || !transport->m_Rtcp.Open()) return nullptr;
    if (params.keepAlive) transport->m_Rtp.SetKeepAlive(params.remote, true);
    return transport;
}

XAUdpTransport::XAUdpTransport(IoQueue& queue, const UdpTransportParams& params)
    : m_Queue(queue),
      m_FixedRemoteAddress(params.fixedRemoteAddress),
      m_Rtp(params.localAddress, params.localPort),
      m_Rtcp(params.localAddress, params.localPort + 1),
      m_RemoteRtp(params.remote),
      m_RemoteRtcp(RtcpBeside(params.remote)) {}

XAUdpTransport::~XAUdpTransport() {
    m_Queue.UnregisterSockets({&m_Rtp, &m_Rtcp});
}

void XAUdpTransport::Attach(Listener& listener) {
    m_Queue.RegisterSocket(m_Rtp, std::bind_front(&XAUdpTransport::onRtpReceived, this, std::ref(listener)));
    m_Queue.RegisterSocket(m_Rtcp, std::bind_front(&XAUdpTransport::OnRxRtcp, this, std::ref(listener)));
}

void XAUdpTransport::SendRtp(ByteView prefix, ByteView packet) {
    m_Rtp.GetSocket().SendTo(prefix, packet, m_RemoteRtp);
}

void XAUdpTransport::SendRtcp(ByteView packet) {
    m_Rtcp.SendTo(packet, m_RemoteRtcp);
}

void XAUdpTransport::onRtpReceived(Listener& listener, std::span<uint8_t> datagram, Endpoint source) {
    const bool isKeepAlive = datagram.size() <= 1;
    if (isKeepAlive || !listener.OnRxRtp(datagram) || m_FixedRemoteAddress) return;

    const Endpoint remote = m_RemoteRtp;
    if (source != m_NewSource) m_NewSourceCount = 0;
    m_NewSource = source;
    if (source == remote) return;

    Log(LogModule::Audio, "Audio::onRtpReceived Rtp port changing prevPort:%d  curPort:%d \n", remote.port,
        source.port);
    if (++m_NewSourceCount < kPacketsToFollow) return;
    m_RemoteRtp = source;
    if (!m_RtcpHeard) m_RemoteRtcp = RtcpBeside(source);
    listener.OnSourceChanged();
}

void XAUdpTransport::OnRxRtcp(Listener& listener, ByteView datagram, Endpoint source) {
    if (datagram.empty()) return;
    listener.OnRxRtcp(datagram);
    m_RtcpHeard = true;
    if (!m_FixedRemoteAddress) m_RemoteRtcp = source;
}

}  // namespace ilumerio
