#include "xTunnel/TunnelTable.h"

#include <algorithm>

#include "xUtil/ByteWriter.h"
#include "xUtil/Log.h"

namespace ilumerio {

void TunnelTable::Queue(Request request) {
    const std::lock_guard lock(m_Mutex);
    m_Requests.push_back(std::move(request));
}

std::optional<TunnelTable::Outgoing> TunnelTable::TakeOutgoing() {
    const std::lock_guard lock(m_Mutex);
    if (m_AwaitsAnswer || m_Requests.empty()) return std::nullopt;
    Outgoing outgoing = std::visit([this](const auto& request) { return Encode(request); }, m_Requests.front());
    m_AwaitsAnswer = std::holds_alternative<CreateRequest>(m_Requests.front());
    if (!m_AwaitsAnswer) m_Requests.pop_front();
    return outgoing;
}

TunnelTable::Outgoing TunnelTable::Encode(const CreateRequest& request) const {
    ByteWriter frames;
    for (const TunnelChannel& channel : request.channels) {
        Log(LogModule::Tunnel, "Sending TUNNEL_%sPORT_REQUEST to the TunnelServer", channel.relay ? "RELAY_" : "");
        const auto type = channel.relay ? TunnelFrameType::RelayPortRequest : TunnelFrameType::PortRequest;
        frames.Append(TunnelFrame{type}.Encode());
    }
    return {frames.Take(), SipChannel() == 0};
}

TunnelTable::Outgoing TunnelTable::Encode(const DestinationRequest& request) const {
    Log(LogModule::Tunnel, "Sending SET_DESTINATION(%s, %d) to the TunnelServer for channel %d.", request.host,
        request.port, request.channel);
    return {TunnelFrame::SetDestination(request.channel, request.host, request.port).Encode(),
            request.channel == SipChannel()};
}

TunnelTable::Outgoing TunnelTable::Encode(const CloseRequest& request) const {
    Log(LogModule::Tunnel, "Sending CHANNEL_CLOSE for channel %d.", request.channel);
    return {TunnelFrame{TunnelFrameType::Close, request.channel}.Encode(), SipChannel() == 0};
}

std::optional<TunnelTable::CreateRequest> TunnelTable::Answer(uint16_t channel) {
    const std::lock_guard lock(m_Mutex);
    if (!m_AwaitsAnswer) return std::nullopt;
    auto& pending = std::get<CreateRequest>(m_Requests.front());
    TunnelChannel& granted = pending.channels[pending.answers++];
    if (channel == 0) {
        Log(LogModule::Tunnel, "Couldn't allocate a port for this request, removing the request from the lists");
    } else {
        Log(LogModule::Tunnel, "Created %s channel with ID %d to talk to %s.", granted.relay ? "RELAY" : "", channel,
            granted.application.ToString());
        granted.number = channel;
        granted.isSip = SipChannel() == 0;
        m_Channels.push_back(granted);
    }

    // A pair gets two answers even when the first is a refusal.
    CreateRequest request = pending;
    if (request.IsComplete()) {
        m_Requests.pop_front();
        m_AwaitsAnswer = false;
        SettleFollower(request);
    }
    return request;
}

void TunnelTable::SettleFollower(const CreateRequest& request) {
    auto* const follower = m_Requests.empty() ? nullptr : std::get_if<DestinationRequest>(&m_Requests.front());
    if (!follower || follower->channel != 0) return;
    if (request.IsGranted()) {
        follower->channel = request.channels.back().number;
    } else {
        m_Requests.pop_front();
    }
}

std::vector<TunnelTable::CreateRequest> TunnelTable::PendingCreates() const {
    const std::lock_guard lock(m_Mutex);
    std::vector<CreateRequest> creates;
    for (const Request& request : m_Requests)
        if (const auto* const create = std::get_if<CreateRequest>(&request)) creates.push_back(*create);
    return creates;
}

std::optional<TunnelChannel> TunnelTable::Find(const Test& test) const {
    const std::lock_guard lock(m_Mutex);
    const auto found = std::ranges::find_if(m_Channels, test);
    return found == m_Channels.end() ? std::nullopt : std::optional(*found);
}

std::optional<TunnelChannel> TunnelTable::Remove(const Test& test) {
    const std::lock_guard lock(m_Mutex);
    const auto found = std::ranges::find_if(m_Channels, test);
    if (found == m_Channels.end()) return std::nullopt;
    TunnelChannel channel = std::move(*found);
    m_Channels.erase(found);
    Log(LogModule::Tunnel, "closing the virtual %s connection: %s with channel ID %d%s", channel.relay ? "RELAY" : "",
        channel.key, channel.number, channel.isSip ? ". SIP Channel closed." : "");
    return channel;
}

void TunnelTable::ClearChannels() {
    const std::lock_guard lock(m_Mutex);
    m_Channels.clear();
}

uint16_t TunnelTable::SipChannel() const {
    const auto found = std::ranges::find_if(m_Channels, &TunnelChannel::isSip);
    return found == m_Channels.end() ? 0 : found->number;
}

}  // namespace ilumerio
