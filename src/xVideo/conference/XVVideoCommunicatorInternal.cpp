#include "xVideo/conference/XVVideoCommunicatorInternal.h"

#include <algorithm>

#include "platform/system/ThisThread.h"
#include "xUtil/ByteReader.h"
#include "xUtil/Log.h"
#include "xVideo/rtp/RtpVideoPacket.h"
#include "xVideo/rtp/VideoSocket.h"

namespace ilumerio {
namespace {

constexpr size_t kMaxDatagram = 32768;

}  // namespace

bool XVVideoCommunicatorInternal::Peer::Is(uint32_t otherSsrc, const VideoRoute& otherRoute) const {
    return ssrc == otherSsrc && (!route.IsRelayed() || route.destination == otherRoute.destination);
}

XVVideoCommunicatorInternal::XVVideoCommunicatorInternal(size_t internalSlots, size_t externalSlots)
    : m_InternalSlots(internalSlots),
      m_ExternalSlots(externalSlots),
      m_Internal(CreateBoundSocket({kLoopbackAddress})) {}

void XVVideoCommunicatorInternal::SetHeaderKey(const std::string& key) {
    if (!key.empty()) m_Cipher.emplace(key);
}

bool XVVideoCommunicatorInternal::OpenExternalSocket(Endpoint local) {
    m_External.Close();
    m_External = CreateBoundSocket(local);
    return static_cast<bool>(m_External);
}

bool XVVideoCommunicatorInternal::addExternalEndPoint(uint32_t ssrc, const VideoRoute& route) {
    const std::lock_guard lock(m_Mutex);
    if (std::ranges::any_of(m_Peers, [&](const Peer& peer) { return peer.Is(ssrc, route); })) return true;
    if (m_Peers.size() >= m_ExternalSlots) return false;
    Log(LogModule::Video, "XVVideoCommunicatorInternal::addExternalEndPoint\tSSRC = %d. Slot = %d. IP: %s. Port = %d.",
        ssrc, m_Peers.size(), route.destination.AddressText(), route.destination.port);
    Peer& peer = m_Peers.emplace_back();
    peer.ssrc = ssrc;
    peer.route = route;
    peer.latch.SetDestination(route.destination);
    return true;
}

bool XVVideoCommunicatorInternal::addInternalEndPoint(uint32_t ssrc, Endpoint channel) {
    const std::lock_guard lock(m_Mutex);
    if (m_Channels.size() >= m_InternalSlots) return false;
    Log(LogModule::Video, "XVVideoCommunicatorInternal::addInternalEndPoint\tSSRC = %d. Slot = %d. Port = %d.", ssrc,
        m_Channels.size(), channel.port);
    m_Channels.push_back({ssrc, channel});
    return true;
}

void XVVideoCommunicatorInternal::removeExternalEndPoint(uint32_t ssrc, const VideoRoute& route) {
    const std::lock_guard lock(m_Mutex);
    std::erase_if(m_Peers, [&](const Peer& peer) { return peer.Is(ssrc, route); });
}

void XVVideoCommunicatorInternal::removeInternalEndPoint(Endpoint channel) {
    const std::lock_guard lock(m_Mutex);
    std::erase_if(m_Channels, [&](const Channel& each) { return each.address == channel; });
}

bool XVVideoCommunicatorInternal::Start() {
    if (!m_Internal || !m_External) return false;
    Pause();
    m_Thread = std::jthread([this](const std::stop_token& stop) { runPortForwardingAndRouting(stop); });
    return true;
}

void XVVideoCommunicatorInternal::runPortForwardingAndRouting(const std::stop_token& stop) {
    SetThisThreadName("Video router");
    const std::stop_callback wake(stop, [this] { m_Poller.Wake(); });
    Bytes buffer(kMaxDatagram);
    while (!stop.stop_requested()) {
        PollItem sockets[] = {{m_Internal.Descriptor()}, {m_External.Descriptor()}};
        m_Poller.Wait(sockets);
        if (sockets[0].readable) {
            if (const ReceivedDatagram own = m_Internal.Receive(buffer)) forwardLocalVideoOutward(own.bytes);
        }
        if (sockets[1].readable) {
            if (const ReceivedDatagram other = m_External.Receive(buffer)) OnPeerDatagram(other.bytes, other.sender);
        }
    }
}

void XVVideoCommunicatorInternal::forwardLocalVideoOutward(ByteView datagram) {
    Log(LogModule::Engine,
        "XVVideoCommunicatorInternal::runPortForwardingAndRouting  Receivd on int sock packet of size %d.",
        datagram.size());
    if (datagram.size() < RtpVideoPacket::kHeaderSize) return;
    const std::lock_guard lock(m_Mutex);
    for (const Peer& peer : m_Peers)
        SendToPeer(peer, datagram, "forwardLocalVideoOutward");
}

void XVVideoCommunicatorInternal::OnPeerDatagram(ByteView datagram, Endpoint source) {
    const std::lock_guard lock(m_Mutex);
    // A peer without a camera sends only keep-alives, or only what it relays for others: that must count as hearing
    // it too, or its address would stay free for the first stranger who sends its SSRC.
    bool fromPeer = false;
    for (Peer& peer : m_Peers) {
        peer.latch.NoteAlive(source);
        fromPeer = fromPeer || peer.latch.GetAddress().address == source.address;
    }

    const std::optional<uint32_t> ssrc = SsrcOf(datagram);
    if (!ssrc) return;
    Log(LogModule::Engine,
        "XVVideoCommunicatorInternal::runPortForwardingAndRouting  Receivd on ext sock packet of size %d with SSRC %d.",
        datagram.size(), *ssrc);

    const auto sender = std::ranges::find(m_Peers, *ssrc, &Peer::ssrc);
    if (sender != m_Peers.end() && !sender->route.IsRelayed()) {
        sender->latch.OnPacketFrom(source);
        fromPeer = fromPeer || sender->latch.GetAddress().address == source.address;
    }
    // Anyone can write a party's SSRC: what comes from elsewhere, and may not move a peer there, is passed on to
    // no channel and no peer.
    if (!fromPeer) return;
    forwardOutwardVideoInward(datagram, *ssrc);
    if (m_Relays && sender != m_Peers.end()) routeOutwardVideo(datagram, *ssrc);
}

void XVVideoCommunicatorInternal::forwardOutwardVideoInward(ByteView datagram, uint32_t ssrc) const {
    const auto channel = std::ranges::find(m_Channels, ssrc, &Channel::ssrc);
    if (channel == m_Channels.end()) return;
    m_Internal.SendTo(datagram, channel->address);
    Log(LogModule::Engine,
        "XVVideoCommunicatorInternal::forwardOutwardVideoInward  Sending packet of size %d to local port %d.",
        datagram.size(), channel->address.port);
}

void XVVideoCommunicatorInternal::routeOutwardVideo(ByteView datagram, uint32_t ssrc) const {
    for (const Peer& peer : m_Peers)
        if (peer.ssrc != ssrc) SendToPeer(peer, datagram, "routeOutwardVideo");
}

void XVVideoCommunicatorInternal::SendToPeer(const Peer& peer, ByteView datagram, const char* step) const {
    const Endpoint destination = peer.latch.GetAddress();
    m_External.SendTo(peer.route.relayHeader, datagram, destination);
    if (!IsLogging(LogModule::Engine)) return;
    const auto slot = std::ranges::find(m_Peers, &peer, [](const Peer& each) { return &each; });
    Log(LogModule::Engine, "XVVideoCommunicatorInternal::%s  Sending packet of size %d and NAT hdr %d to %s, slot: %d.",
        step, datagram.size(), peer.route.relayHeader.size(), destination.ToString(),
        std::distance(m_Peers.begin(), slot));
}

std::optional<uint32_t> XVVideoCommunicatorInternal::SsrcOf(ByteView datagram) const {
    // The SSRC is the first half of the second cipher block.
    ByteReader reader(datagram);
    reader.Skip(RtpVideoPacket::kSsrcOffset);
    const uint32_t ssrc = m_Cipher ? static_cast<uint32_t>(m_Cipher->DecryptBlock(reader.U64()) >> 32) : reader.U32();
    return reader.Ok() ? std::optional(ssrc) : std::nullopt;
}

}  // namespace ilumerio
