#pragma once

#include <list>
#include <thread>

#include "platform/net/Poller.h"
#include "platform/net/UdpSocket.h"
#include "xUtil/crypto/Blowfish.h"
#include "xVideo/VideoRoute.h"
#include "xVideo/rtp/PeerAddressLatch.h"

namespace ilumerio {

/// The packet router of a conference. It owns the only socket that faces the network, and moves datagrams by their
/// SSRC between the peers (external endpoints) and our own channels on the loopback interface (internal ones).
/// Set it up before `Start`; endpoints may come and go at any time.
class XVVideoCommunicatorInternal {
public:
    XVVideoCommunicatorInternal(size_t internalSlots, size_t externalSlots);

    /// Makes it pass each peer's video on to the others.
    void SetRelayMode() { m_Relays = true; }

    /// The Blowfish key that hides the SSRC, if any. Datagrams are passed on as they came.
    void SetHeaderKey(const std::string& key);
    bool OpenExternalSocket(Endpoint local);
    const UdpSocket& ExternalSocket() const { return m_External; }

    /// What is sent here goes to every peer.
    Endpoint GetInternalAddress() const { return m_Internal.LocalEndpoint(); }

    // False when all slots are taken. A peer that is there already stays as it is.
    bool addExternalEndPoint(uint32_t ssrc, const VideoRoute& route);
    bool addInternalEndPoint(uint32_t ssrc, Endpoint channel);

    // Nothing is sent to the endpoint once these have returned.
    void removeExternalEndPoint(uint32_t ssrc, const VideoRoute& route);
    void removeInternalEndPoint(Endpoint channel);

    bool Start();
    void Pause() { m_Thread = {}; }

    /// What the thread does with a datagram from the network.
    void OnPeerDatagram(ByteView datagram, Endpoint source);

private:
    struct Peer {
        uint32_t ssrc = 0;
        VideoRoute route;
        PeerAddressLatch latch;  ///< Never moves for a relayed peer.

        bool Is(uint32_t otherSsrc, const VideoRoute& otherRoute) const;
    };

    struct Channel {
        uint32_t ssrc;
        Endpoint address;
    };

    void runPortForwardingAndRouting(const std::stop_token& stop);
    void forwardLocalVideoOutward(ByteView datagram);
    void forwardOutwardVideoInward(ByteView datagram, uint32_t ssrc) const;
    void routeOutwardVideo(ByteView datagram, uint32_t ssrc) const;
    void SendToPeer(const Peer& peer, ByteView datagram, const char* step) const;
    std::optional<uint32_t> SsrcOf(ByteView datagram) const;

    const size_t m_InternalSlots;
    const size_t m_ExternalSlots;
    bool m_Relays = false;
    std::optional<Blowfish> m_Cipher;
    UdpSocket m_Internal;
    UdpSocket m_External;

    std::mutex m_Mutex;
    std::list<Peer> m_Peers;
    std::vector<Channel> m_Channels;

    Poller m_Poller;
    std::jthread m_Thread;
};

}  // namespace ilumerio
