#include "xEngine/calls/media/MediaTunnel.h"

#include "xEngine/calls/media/TunnelKey.h"
#include "xEngine/events/PortEvents.h"
#include "xTunnel/TunnelClient.h"

namespace ilumerio {
namespace {

struct StreamChannel {
    bool& open;
    uint16_t& number;
    std::string& key;
};

StreamChannel ChannelOf(CallRecord& call, Stream stream) {
    CallRelayInfo& p2p = call.P2P;
    if (stream == Stream::A) return {p2p.ATunnel, p2p.ATunnelChannel, p2p.ATunnelName};
    return {p2p.VTunnel, p2p.VTunnelChannel, p2p.VTunnelName};
}

AllocatedPair Adopt(const CallContext& context, CallRecord& call, Stream stream, uint16_t number) {
    const StreamChannel channel = ChannelOf(call, stream);
    channel.open = true;
    channel.number = number;
    return {context.config.GetP2P().TunnelIp, MediaOf(call, stream).LocalPort, number};
}

bool WaitsFor(CallRecord& call, const TunnelKey& key) {
    const StreamChannel channel = ChannelOf(call, FirstStreamOf(key.kind));
    return !channel.open && channel.key == key.First();
}

void CloseChannel(const CallContext& context, uint16_t number) {
    if (const auto tunnel = context.components.tunnel.Get()) tunnel->CloseChannel(number, true);
}

}  // namespace

bool RequestMediaTunnel(const CallContext& context, CallRecord& call, PortDirection direction, PortKind kind) {
    const auto tunnel = context.components.tunnel.Get();
    if (!tunnel) return false;

    const TunnelKey key{call.CallId, direction, kind};
    const Stream first = FirstStreamOf(kind);
    const CallMedia& media = MediaOf(call, first);
    ChannelOf(call, first).key = key.First();
    if (NeedsTwoPairs(kind)) {
        ChannelOf(call, Stream::V).key = key.Second();
        tunnel->CreateVirtualConnectionPair(media.LocalAddress, media.LocalPort, key.First(), call.V.LocalPort,
                                            key.Second());
    } else {
        tunnel->CreateVirtualConnection(media.LocalAddress, media.LocalPort, key.First());
    }
    return true;
}

void AdoptTunnelChannels(const CallContext& context, const TunnelChannelMessage& answer) {
    const std::optional<TunnelKey> key = TunnelKey::Parse(answer.Key);
    const auto calls = context.table.Lock();
    CallRecord* call = key ? calls->Find(key->callId) : nullptr;
    if (!call || !WaitsFor(*call, *key)) {
        if (!answer.Created) return;
        CloseChannel(context, answer.Channel);
        if (answer.SecondChannel) CloseChannel(context, *answer.SecondChannel);
        return;
    }

    PortAllocationMessage result({key->direction, key->kind, key->callId}, !answer.Created);
    if (answer.Created) {
        result.First = Adopt(context, *call, FirstStreamOf(key->kind), answer.Channel);
        if (answer.SecondChannel) result.Second = Adopt(context, *call, Stream::V, *answer.SecondChannel);
    }
    context.Post(std::move(result));
}

void CloseMediaTunnel(const CallContext& context, CallRecord& call, Stream stream) {
    const StreamChannel channel = ChannelOf(call, stream);
    if (channel.open) CloseChannel(context, channel.number);
    channel.open = false;
    channel.number = 0;
    channel.key.clear();
}

void RedirectIntoTunnel(const CallContext& context, CallRecord& copy, Stream stream) {
    const StreamChannel channel = ChannelOf(copy, stream);
    const auto tunnel = context.components.tunnel.Get();
    const std::optional<uint16_t> localEnd = context.host.TunnelMediaPort();
    if (!copy.P2P.Relay || !channel.open || !tunnel || !localEnd) return;

    // No UDP leaves this network, so what is meant for the relay has to go through the tunnel as well.
    CallMedia& media = MediaOf(copy, stream);
    std::string& address = copy.P2P.ViaRelayServer ? copy.P2P.RelayLinkAddress : media.RemoteAddress;
    int32_t& port = copy.P2P.ViaRelayServer ? copy.P2P.RelayLinkPort : media.RemotePort;
    tunnel->SetDestination(channel.number, address, port);
    address = context.host.LocalAddress();
    port = *localEnd;
}

}  // namespace ilumerio
