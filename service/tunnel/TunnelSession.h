#pragma once

#include <map>

#include "platform/net/Poller.h"
#include "platform/net/TcpSocket.h"
#include "platform/net/UdpSocket.h"
#include "service/AddressPolicy.h"
#include "service/tunnel/HostLookups.h"
#include "xTunnel/TunnelFrame.h"

namespace ilumerio::service {

/// What a session needs of its server: the parts that concern other connections too.
class TunnelSessionHost {
public:
    virtual ~TunnelSessionHost() = default;

    virtual bool MayOpenChannel(uint32_t client) const = 0;

    /// On whichever of that address's connections it is: a client sends a close on either of its two.
    virtual void CloseChannel(uint32_t client, uint16_t channel) = 0;

    virtual uint64_t LookUp(std::string host) = 0;
};

/// One client connection with the channels that it asked for, which end with it. It belongs to the server's thread.
class TunnelSession {
public:
    TunnelSession(TcpSocket socket, const AddressPolicy& policy, TunnelSessionHost& host);

    uint32_t Client() const { return m_Client; }
    size_t ChannelCount() const { return m_Channels.size(); }

    /// Appends an item for the connection, then one for each channel.
    void AddPollItems(std::vector<PollItem>& items) const;

    /// Does what the wait on those items made possible. False when the connection is over.
    bool Serve(std::span<const PollItem> items);

    void CloseChannel(uint16_t channel) { m_Channels.erase(channel); }
    void TakeLookup(const HostLookups::Result& result);

private:
    struct Channel {
        UdpSocket socket;  ///< Its port is the channel's number.
        bool relay = false;
        Endpoint destination;    ///< As the client set it.
        uint64_t lookup = 0;     ///< The ticket of the host name that will complete `destination`.
        uint16_t heardFrom = 0;  ///< The port that the peer at that address really uses; 0 until it has sent.
    };

    bool ReadFrames();
    void Handle(const TunnelFrame& frame);
    uint16_t OpenChannel(bool relay);
    void SendOut(const Channel& channel, ByteView datagram) const;
    void TakeIn(uint16_t number, Channel& channel);
    void FollowPeer(Channel& channel, Endpoint sender) const;
    bool Flush();

    const TcpSocket m_Socket;
    const uint32_t m_Client;
    const AddressPolicy& m_Policy;
    TunnelSessionHost& m_Host;
    TunnelFrameReader m_Frames{TunnelFrameReader::Sender::Client};
    ByteQueue m_Output;
    std::map<uint16_t, Channel> m_Channels;
};

}  // namespace ilumerio::service
