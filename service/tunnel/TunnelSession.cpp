#include "service/tunnel/TunnelSession.h"

#include <algorithm>
#include <array>

#include "network/nat/Ports.h"

namespace ilumerio::service {
namespace {

/// Above the ports of a client on this machine, and below those that the system hands out.
constexpr int kLowestChannel = 26000;
constexpr int kHighestChannel = 32000;

/// Beyond this backlog towards the client, its datagrams are dropped.
constexpr size_t kMaxBacklog = 512 * 1024;

/// A client that goes on asking without reading the answers has to wait.
constexpr size_t kStopReadingAt = 2 * kMaxBacklog;

constexpr int kDatagramsPerPass = 32;
constexpr int kChannelBufferSize = 1 << 20;
constexpr size_t kReadSize = 65536;
constexpr std::chrono::seconds kKeepAlivePeriod{30};

}  // namespace

TunnelSession::TunnelSession(TcpSocket socket, const AddressPolicy& policy, TunnelSessionHost& host)
    : m_Socket(std::move(socket)), m_Client(m_Socket.RemoteEndpoint().address), m_Policy(policy), m_Host(host) {
    m_Socket.SetKeepAlivePeriod(kKeepAlivePeriod);
}

void TunnelSession::AddPollItems(std::vector<PollItem>& items) const {
    items.push_back({m_Socket.Descriptor(), m_Output.Size() < kStopReadingAt, m_Output.Size() > 0});
    for (const auto& [number, channel] : m_Channels)
        items.push_back({channel.socket.Descriptor()});
}

bool TunnelSession::Serve(std::span<const PollItem> items) {
    for (const PollItem& item : items.subspan(1)) {
        if (!item.readable) continue;
        // Not by position: the client's other connection may have closed a channel since the wait.
        const auto found = std::ranges::find(m_Channels, item.descriptor,
                                             [](const auto& entry) { return entry.second.socket.Descriptor(); });
        if (found != m_Channels.end()) TakeIn(found->first, found->second);
    }
    return (!items.front().readable || ReadFrames()) && Flush();
}

bool TunnelSession::ReadFrames() {
    std::array<uint8_t, kReadSize> buffer;
    const IoResult result = m_Socket.Read(buffer);
    if (!result) return result.status == IoStatus::WouldBlock;
    m_Frames.Append(std::span(buffer).first(result.size));
    while (const auto frame = m_Frames.Next())
        Handle(*frame);
    return !m_Frames.IsBroken();
}

void TunnelSession::Handle(const TunnelFrame& frame) {
    if (frame.type == TunnelFrameType::PortRequest || frame.type == TunnelFrameType::RelayPortRequest) {
        const uint16_t number = OpenChannel(frame.type == TunnelFrameType::RelayPortRequest);
        return m_Output.Append(TunnelFrame{TunnelFrameType::PortResponse, number}.Encode());
    }
    if (frame.type == TunnelFrameType::Close) return m_Host.CloseChannel(m_Client, frame.channel);

    const auto found = m_Channels.find(frame.channel);
    if (found == m_Channels.end()) return;
    Channel& channel = found->second;
    if (frame.type == TunnelFrameType::Data) return SendOut(channel, frame.payload);
    channel.destination = frame.destination;
    channel.heardFrom = 0;
    const bool byName = frame.type == TunnelFrameType::SetDestinationByName;
    channel.lookup = byName ? m_Host.LookUp(std::string(AsText(frame.payload))) : 0;
}

uint16_t TunnelSession::OpenChannel(bool relay) {
    if (!m_Host.MayOpenChannel(m_Client)) return 0;
    const auto first = static_cast<uint16_t>(RandomEvenPort(kLowestChannel, kHighestChannel));
    UdpSocket socket = BindFreePort({m_Policy.Address(), first}, 2);
    // Peers send RTCP to the next port, which must never be another channel.
    const uint16_t number = socket.LocalEndpoint().port;
    if (!socket || number % 2 != 0) return 0;
    socket.SetReceiveBufferSize(kChannelBufferSize);
    m_Channels[number] = {std::move(socket), relay};
    return number;
}

void TunnelSession::TakeLookup(const HostLookups::Result& result) {
    for (auto& [number, channel] : m_Channels)
        if (channel.lookup == result.ticket) channel.destination.address = result.address.value_or(kAnyAddress);
}

void TunnelSession::SendOut(const Channel& channel, ByteView datagram) const {
    if (channel.relay) {
        channel.socket.SendTo(datagram, m_Policy.RelayEndpoint());
    } else if (m_Policy.MayForwardTo(channel.destination)) {
        const auto [address, port] = channel.destination;
        channel.socket.SendTo(datagram, {address, channel.heardFrom != 0 ? channel.heardFrom : port});
    }
}

void TunnelSession::TakeIn(uint16_t number, Channel& channel) {
    std::array<uint8_t, TunnelFrame::kMaxDatagram> buffer;
    for (int count = 0; count < kDatagramsPerPass; ++count) {
        const ReceivedDatagram datagram = channel.socket.Receive(buffer);
        if (!datagram) return;
        FollowPeer(channel, datagram.sender);
        if (m_Output.Size() < kMaxBacklog)
            m_Output.Append(TunnelFrame{TunnelFrameType::Data, number, datagram.bytes}.Encode());
    }
}

/// A NAT that gives each destination another port lets answers in only by the port that the peer sends from.
void TunnelSession::FollowPeer(Channel& channel, Endpoint sender) const {
    // From our own address come the relay and other channels, and no NAT stands between.
    if (sender.address != channel.destination.address || sender.address == m_Policy.Address()) return;
    // Once the announced port has proved real, others at that address are other sockets.
    if (channel.heardFrom != channel.destination.port) channel.heardFrom = sender.port;
}

bool TunnelSession::Flush() {
    if (m_Output.Size() == 0) return true;
    const IoResult result = m_Socket.Write(m_Output.View());
    m_Output.Consume(result.size);
    return result.status != IoStatus::Failed;
}

}  // namespace ilumerio::service
