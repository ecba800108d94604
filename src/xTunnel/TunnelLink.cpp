#include "xTunnel/TunnelLink.h"

#include <cerrno>

#include "xUtil/Log.h"

namespace ilumerio {
namespace {

constexpr std::chrono::seconds kKeepAlivePeriod{10};

/// Room for the burst of a video key frame.
constexpr int kUdpBufferSize = 1 << 20;

}  // namespace

bool TunnelLink::Open(const TunnelParams& params, const ClientStream::Waiter& wait) {
    const auto local = params.localAddress.empty() ? kAnyAddress : ResolveHost(params.localAddress);
    if (!local) return false;

    Log(LogModule::Tunnel, "Tunnel Server is at %s:%d", params.serverHost, params.serverPort);
    for (ClientStream* const stream : {&media.stream, &sip.stream}) {
        if (stream->Connect(params.serverHost, params.serverPort, wait, *local) !=
            ClientStream::ConnectResult::Connected) {
            Log(LogModule::Tunnel, "Connect Failed: %d", errno);
            return false;
        }
        if (!stream->GetSocket().SetKeepAlivePeriod(kKeepAlivePeriod)) return false;
        if (params.tls.IsEnabled() && !stream->StartTls(params.tls, wait)) return false;
    }
    Log(LogModule::Tunnel, "Tunnel: Completed TCP connect.");

    // A second client on this machine finds the usual port taken.
    udp = UdpSocket::Bind({*local, static_cast<uint16_t>(params.localUdpPort)});
    if (!udp) udp = UdpSocket::Bind({*local, 0});
    udp.SetReceiveBufferSize(kUdpBufferSize);
    return static_cast<bool>(udp);
}

}  // namespace ilumerio
