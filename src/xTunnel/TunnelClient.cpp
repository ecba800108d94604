#include "xTunnel/TunnelClient.h"

#include <array>
#include <cerrno>

#include "platform/system/ThisThread.h"
#include "xTunnel/TunnelLink.h"
#include "xUtil/Log.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

/// Beyond this backlog on a connection, datagrams are dropped, as a congested network would.
constexpr size_t kMaxBacklog = 512 * 1024;

constexpr std::chrono::seconds kConnectTime{20};

/// The connections get their turn after this many datagrams in a row.
constexpr int kDatagramsPerPass = 32;

TunnelTable::Test HasNumber(uint16_t number) {
    return [number](const TunnelChannel& channel) { return channel.number == number; };
}

}  // namespace

TunnelClient::TunnelClient(TunnelParams params, TunnelListener* listener)
    : m_Params(std::move(params)), m_Listener(listener) {}

TunnelClient::~TunnelClient() {
    Log(LogModule::Tunnel, "Tunnel Client Done.");
    Close();
}

void TunnelClient::SetListener(TunnelListener* listener) {
    const AutoLock lock(m_ListenerLock);
    m_Listener = listener;
}

void TunnelClient::Start() {
    Log(LogModule::Tunnel, "Going to start Tunnel thread.");
    Thread::Start();
}

void TunnelClient::Close() {
    Stop();
    m_Poller.Wake();
    Join();
    m_Table.ClearChannels();
    m_LocalUdpPort = -1;
}

void TunnelClient::CreateVirtualConnection(const std::string& appAddress, int appPort, const std::string& key) {
    Log(LogModule::Tunnel, "creating a virtual connection with appIp: %s, appPort: %d, key=%s", appAddress, appPort,
        key);
    Queue(TunnelTable::CreateRequest{{{key, Endpoint::From(appAddress, appPort)}}});
}

void TunnelClient::CreateVirtualConnectionPair(const std::string& appAddress, int firstPort,
                                               const std::string& firstKey, int secondPort,
                                               const std::string& secondKey) {
    Log(LogModule::Tunnel, "creating a virtual connection pair with appIp: %s, appPorts: %d, %d", appAddress, firstPort,
        secondPort);
    Queue(TunnelTable::CreateRequest{
        {{firstKey, Endpoint::From(appAddress, firstPort)}, {secondKey, Endpoint::From(appAddress, secondPort)}}});
}

void TunnelClient::CreateRelayConnection(const std::string& appAddress, int appPort, const std::string& key) {
    Log(LogModule::Tunnel, "creating a virtual relay connection with appIp: %s, appPort: %d, key=%s", appAddress,
        appPort, key);
    Queue(
        TunnelTable::CreateRequest{{{.key = key, .application = Endpoint::From(appAddress, appPort), .relay = true}}});
}

void TunnelClient::SetDestination(uint16_t channel, const std::string& host, int port) {
    Queue(TunnelTable::DestinationRequest{channel, host, static_cast<uint16_t>(port)});
}

bool TunnelClient::CloseChannel(uint16_t channel, bool sendClose) {
    if (CloseFirst(HasNumber(channel), sendClose)) return true;
    Report([&](TunnelListener& listener) { listener.OnChannelClosed(channel, false); });
    return false;
}

bool TunnelClient::CloseChannel(const std::string& key) {
    return CloseFirst([&](const TunnelChannel& channel) { return channel.key == key; }, true);
}

void TunnelClient::CloseChannelsMatching(const std::string& text) {
    while (CloseFirst([&](const TunnelChannel& channel) { return Contains(channel.key, text); }, true)) {
    }
}

bool TunnelClient::CloseFirst(const TunnelTable::Test& test, bool sendClose) {
    const auto channel = m_Table.Remove(test);
    if (!channel) return false;
    Report([&](TunnelListener& listener) { listener.OnChannelClosed(channel->number, true); });
    if (sendClose) Queue(TunnelTable::CloseRequest{channel->number});
    return true;
}

void TunnelClient::Queue(TunnelTable::Request request) {
    m_Table.Queue(std::move(request));
    m_Poller.Wake();
}

void TunnelClient::Run() {
    SetThisThreadName("Tunnel");
    TunnelLink link;
    // A firewall that drops the attempt would otherwise hold the sign-in for minutes.
    const auto limit = Clock::now() + kConnectTime;
    const auto wait = [&](PollItem& socket) {
        return !IsStopping() && Clock::now() < limit && m_Poller.WaitUntil({&socket, 1}, limit);
    };
    if (!link.Open(m_Params, wait)) {
        Log(LogModule::Tunnel, "Tunnel TCP connect failed.");
        return Report(&TunnelListener::OnTunnelFailed);
    }
    Log(LogModule::Tunnel, "TCP and UDP sockets created");
    m_LocalUdpPort = link.udp.LocalEndpoint().port;
    Report(&TunnelListener::OnTunnelEstablished);
    Serve(link);
    Log(LogModule::Tunnel, "xTunnel : Run(): Came out of while in Run...  ");
    if (!IsStopping()) NotifyFailure();
}

void TunnelClient::Serve(TunnelLink& link) {
    while (!IsStopping()) {
        SendRequests(link);
        if (!link.sip.stream.Flush() || !link.media.stream.Flush()) return;

        std::array items{link.sip.stream.ToPoll(), link.media.stream.ToPoll(), PollItem{link.udp.Descriptor()}};
        const auto& [sip, media, udp] = items;
        if (!m_Poller.Wait(items)) return;
        if (sip.readable && !ReadFrames(link, true)) return;
        if (media.readable && !ReadFrames(link, false)) return;
        if (udp.readable && !ForwardDatagrams(link)) return;
    }
}

void TunnelClient::SendRequests(TunnelLink& link) {
    while (const auto outgoing = m_Table.TakeOutgoing())
        link.Stream(outgoing->forSip).Write(outgoing->frames);
}

bool TunnelClient::ForwardDatagrams(TunnelLink& link) {
    std::array<uint8_t, TunnelFrame::kMaxDatagram> buffer;
    for (int count = 0; count < kDatagramsPerPass; ++count) {
        const ReceivedDatagram datagram = link.udp.Receive(buffer);
        if (!datagram) return datagram.status == IoStatus::WouldBlock;
        const auto channel =
            m_Table.Find([&](const TunnelChannel& open) { return open.application == datagram.sender; });
        if (!channel || datagram.bytes.empty()) continue;

        // A destination that was set before the datagram was sent must reach the server before it.
        SendRequests(link);
        ClientStream& stream = link.Stream(channel->isSip);
        if (stream.Unsent() > kMaxBacklog) continue;
        Log(LogModule::Tunnel, "Sending TUNNEL_DATA on%s channel %d.", channel->relay ? " RELAY" : "", channel->number);
        stream.Write(TunnelFrame{TunnelFrameType::Data, channel->number, datagram.bytes}.Encode());
    }
    return true;
}

bool TunnelClient::ReadFrames(TunnelLink& link, bool forSip) {
    auto& [stream, frames] = forSip ? link.sip : link.media;
    std::array<uint8_t, ClientStream::kReadSize> buffer;
    const IoResult result = stream.Read(buffer);
    if (result.status == IoStatus::WouldBlock) return true;
    if (!result) {
        Log(LogModule::Tunnel, "Socket Error: %d", result.status == IoStatus::Closed ? 0 : errno);
        return false;
    }

    frames.Append(std::span(buffer).first(result.size));
    while (const auto frame = frames.Next()) {
        if (frame->type == TunnelFrameType::Data) {
            HandleTunnelData(link, *frame);
        } else if (frame->type == TunnelFrameType::Close) {
            // The channel may be gone already: both ends can close it at once.
            Log(LogModule::Tunnel, "Received TUNNEL_CLOSE from the TunnelServer for channel %d.", frame->channel);
            CloseFirst(HasNumber(frame->channel), false);
        } else if (!HandlePortResponse(frame->channel)) {
            return false;
        }
    }
    if (frames.IsBroken()) Log(LogModule::Tunnel, "Received a malformed frame from the TunnelServer");
    return !frames.IsBroken();
}

void TunnelClient::HandleTunnelData(const TunnelLink& link, const TunnelFrame& frame) const {
    if (const auto channel = m_Table.Find(HasNumber(frame.channel))) {
        Log(LogModule::Tunnel, "Received TCP msg of length %d from channel %d. Forwarding to UDP port: %d",
            frame.payload.size(), frame.channel, channel->application.port);
        link.udp.SendTo(frame.payload, channel->application);
    } else {
        Log(LogModule::Tunnel, "Received TCP msg of length %d from channel %d. NOT FOUND.", frame.payload.size(),
            frame.channel);
    }
}

bool TunnelClient::HandlePortResponse(uint16_t channel) {
    Log(LogModule::Tunnel, "Received TUNNEL_PORT_RESPONSE from the TunnelServer");
    const auto request = m_Table.Answer(channel);
    if (!request) return false;
    if (!request->IsComplete()) return true;
    if (!request->IsGranted()) {
        for (const TunnelChannel& half : request->channels)
            CloseFirst(HasNumber(half.number), true);
    }
    ReportOutcome(*request);
    return true;
}

void TunnelClient::NotifyFailure() {
    Log(LogModule::Tunnel,
        "NotifyFailure(): CREATE CHANNEL SocketError, So notifying all pending create channels failed.");
    Report(&TunnelListener::OnTunnelError);
    for (const TunnelTable::CreateRequest& request : m_Table.PendingCreates())
        ReportOutcome(request);
}

void TunnelClient::ReportOutcome(const TunnelTable::CreateRequest& request) {
    const bool ok = request.IsGranted();
    const TunnelChannel& first = request.channels.front();
    const TunnelChannel& last = request.channels.back();
    Report([&](TunnelListener& listener) {
        if (request.channels.size() == 1) return listener.OnChannelCreated(first.key, ok, first.number);
        listener.OnChannelPairCreated(ok, first.key, first.number, last.key, ok ? last.number : 0);
    });
}

void TunnelClient::Report(const std::function<void(TunnelListener&)>& report) {
    const AutoLock lock(m_ListenerLock);
    if (m_Listener && !IsStopping()) report(*m_Listener);
}

}  // namespace ilumerio
