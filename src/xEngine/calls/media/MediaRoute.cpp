#include "xEngine/calls/media/MediaRoute.h"

#include "network/nat/Ports.h"
#include "network/nat/RelayHeader.h"
#include "xEngine/calls/media/MediaTunnel.h"
#include "xSBC/SBC.h"
#include "xUtil/Log.h"

namespace ilumerio {
namespace {

std::optional<PeerRoute> RouteTo(const CallContext& context, const std::string& sipId) {
    const auto sbc = context.components.sbc.Get();
    return sbc ? sbc->GetNatDetermination(sipId) : std::nullopt;
}

bool IsRelayed(Route visibility) {
    return visibility == Route::Public || visibility == Route::Relay;
}

bool BindLocalPorts(const CallContext& context, CallRecord& call, PortKind kind) {
    CallMedia& first = MediaOf(call, FirstStreamOf(kind));
    auto ports = std::make_shared<Ports>();
    if (!ports->Get(first.LocalAddress, &first.LocalPort, NeedsTwoPairs(kind) ? &call.V.LocalPort : nullptr)) {
        return false;
    }
    context.ports.AddPort(call.CallId, std::move(ports));
    return true;
}

bool RequestPublicPorts(const CallContext& context, CallRecord& call, PortDirection direction, PortKind kind) {
    if (context.host.TunnelMediaPort()) {
        return BindLocalPorts(context, call, kind) && RequestMediaTunnel(context, call, direction, kind);
    }
    const auto allocator = context.components.portAllocator.Get();
    return allocator && allocator->Allocate({direction, kind, call.CallId, context.host.LocalAddress()});
}

/// A better route may have been found while the ports were being fetched.
void CheckRoutingOneMoreTime(const CallContext& context, CallRecord& call) {
    Log(LogModule::Engine, "xEngine::CheckRoutingOneMoreTime\t\tCallId = %s   P2P.Relay = %s.", call.CallId,
        call.P2P.ViaRelayServer ? "TRUE" : "FALSE");
    const std::optional<PeerRoute> route = call.P2P.ViaRelayServer ? RouteTo(context, call.RemoteSipId) : std::nullopt;
    if (!route) return;

    Log(LogModule::Engine, "xEngine::CheckRoutingOneMoreTime\t\tVisibility = %d.", route->visibility);
    if (route->visibility == Route::Relay) return;
    call.P2P.Relay = route->visibility == Route::Public;
    call.P2P.ViaRelayServer = false;
    call.P2P.ARoutingHdr = call.P2P.VRoutingHdr = {};
}

/// False when nothing was bound, or when the peer needs a public address and the reflector told us none.
bool StorePair(CallRecord& call, Stream stream, const AllocatedPair& pair) {
    MediaOf(call, stream).LocalPort = pair.localPort;
    (stream == Stream::A ? call.P2P.AAddress : call.P2P.VAddress) = pair.publicAddress;
    (stream == Stream::A ? call.P2P.APort : call.P2P.VPort) = pair.publicPort;
    return pair.localPort > 0 && (!call.P2P.Relay || (!pair.publicAddress.empty() && pair.publicAddress != "0.0.0.0"));
}

void ComputeRelayRoutingHeader(const CallContext& context, CallRecord& call, Stream stream) {
    if (!call.P2P.Relay || !call.P2P.ViaRelayServer) return;

    const CallMedia& media = MediaOf(call, stream);
    const MasterConfigP2pSettings settings = context.config.GetP2P();
    Log(LogModule::Engine, "xEngine::ComputeRelayRoutingHeader   CallId = %s  %sRoutingHdr Dest = %s:%d.", call.CallId,
        stream == Stream::A ? "A" : "V", media.RemoteAddress, media.RemotePort);
    (stream == Stream::A ? call.P2P.ARoutingHdr : call.P2P.VRoutingHdr) =
        BuildRelayHeader(context.service.relayKey, Endpoint::From(settings.Stun, kRelayPort),
                         Endpoint::From(media.RemoteAddress, media.RemotePort));
    call.P2P.RelayLinkAddress = settings.Link;
    call.P2P.RelayServerAddress = settings.Stun;
    call.P2P.RelayLinkPort = call.P2P.RelayServerPort = kRelayPort;
}

}  // namespace

bool IsOutOfPrivateReach(const CallContext& context, const std::string& sipId) {
    return IsRelayed(RouteTo(context, sipId).value_or(PeerRoute{}).visibility);
}

PortOutcome ChooseMediaRoute(const CallContext& context, CallRecord& call, PortDirection direction, PortKind kind) {
    context.ports.DelPort(call.CallId);
    CloseMediaTunnel(context, call, FirstStreamOf(kind));
    if (NeedsTwoPairs(kind)) CloseMediaTunnel(context, call, Stream::V);
    call.A.LocalAddress = call.V.LocalAddress = context.host.LocalAddress();

    PeerRoute route;
    if (context.IsBuddy(call.RemoteSipId)) route = RouteTo(context, call.RemoteSipId).value_or(route);
    call.P2P.NatType = route.natType;
    call.P2P.Relay = IsRelayed(route.visibility);
    call.P2P.ViaRelayServer = route.visibility == Route::Relay;

    if (!call.P2P.Relay) return BindLocalPorts(context, call, kind) ? PortOutcome::Ready : PortOutcome::Failed;
    return RequestPublicPorts(context, call, direction, kind) ? PortOutcome::Pending : PortOutcome::Failed;
}

bool StorePorts(const CallContext& context, CallRecord& call, const PortAllocationMessage& result) {
    CheckRoutingOneMoreTime(context, call);
    const PortKind kind = result.Request.kind;
    if (!StorePair(call, FirstStreamOf(kind), result.First)) return false;
    if (NeedsTwoPairs(kind) && !StorePair(call, Stream::V, result.Second)) return false;

    context.ports.DelPort(call.CallId);
    auto ports = std::make_shared<Ports>();
    if (!ports->Rebind(call.A.LocalAddress, result.First.localPort, result.Second.localPort)) return false;
    context.ports.AddPort(call.CallId, std::move(ports));
    return true;
}

LocalStream AdvertisedStream(const CallRecord& call, Stream stream) {
    if (!call.P2P.Relay) return {{}, stream == Stream::A ? call.A.LocalPort : call.V.LocalPort};
    if (stream == Stream::A) return {call.P2P.AAddress, call.P2P.APort};
    return {call.P2P.VAddress, call.P2P.VPort};
}

LocalMedia AdvertisedMedia(const CallRecord& call, bool secondStream) {
    return {AdvertisedStream(call, Stream::A), secondStream ? AdvertisedStream(call, Stream::V) : LocalStream{}};
}

CallRecord Routed(const CallContext& context, CallRecord call, Stream stream) {
    ComputeRelayRoutingHeader(context, call, stream);
    RedirectIntoTunnel(context, call, stream);
    return call;
}

}  // namespace ilumerio
