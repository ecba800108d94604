/*
 * Resumes the call step that was waiting for media ports once the allocator reports. The engine
 * method checks the request off with the allocator, finds the call under the table lock and passes
 * both to `Continue`, which picks the step from the kind of request and the state of the call. Two
 * small methods beside it expose the tunnel's media port and take over its channels.
 */
#include "xEngine/calls/media/MediaRoute.h"
#include "xEngine/calls/media/MediaTunnel.h"
#include "xEngine/calls/steps/Answering.h"
#include "xEngine/calls/steps/Ending.h"
#include "xEngine/calls/steps/MediaChanges.h"
#include "xEngine/calls/steps/Offering.h"
#include "xEngine/xEngine.h"
#include "xUtil/Log.h"

namespace ilumerio {
namespace {

/// Finishes whatever asked for the ports.
void Continue(const CallContext& context, CallSet& calls, CallRecord& call, const PortAllocationMessage& result) {
    const PortRequest& request = result.Request;
    // Ports that arrive but cannot be stored count as no ports.
    const bool hasPorts = !result.Failed && StorePorts(context, call, result);
    // Tested first, so a request for added video never reaches the hand-off or invite steps below.
    if (request.kind == PortKind::AddedVideo) return FinishAddingVideo(context, call, request.direction, hasPorts);
    if (call.HandoffInProgress && request.direction == PortDirection::Offer) {
        return FinishHandoff(context, calls, call, hasPorts);
    }
    if (call.HandoffInProgress) return FinishPeerUpdate(context, calls, call, hasPorts);
    if (hasPorts && call.Incoming) return PresentIncoming(context, call);
    // An incoming call without ports also gets here. `!hasPorts` short-circuits, so no invite goes
    // out and the call ends.
    if (!hasPorts || !SendInvite(context, calls, call)) EndCall(context, calls, call, EndCause::User, true);
}

}  // namespace

std::optional<uint16_t> xEngine::TunnelMediaPort() const {
    if (!m_TunnelMode) return std::nullopt;
    return m_TunnelMediaPort.load();
}

void xEngine::OnMediaTunnelChannel(const TunnelChannelMessage& message) {
    AdoptTunnelChannels(m_CallContext, message);
}

void xEngine::EngineMediaGateway(const PortAllocationMessage& message) {
    const PortRequest& request = message.Request;
    Log(LogModule::Engine, "xEngine::EngineMediaGateway--%s    CallId = %s, Direction = %d, Service = %d.",
        message.Failed ? "FAILED" : "SUCCESS", request.callId, request.direction, request.kind);
    Log(LogModule::Engine, "xEngine::EngineMediaGateway    AddrA: %s:%d:%d, AddrB:%s:%d:%d",
        message.First.publicAddress, message.First.publicPort, message.First.localPort, message.Second.publicAddress,
        message.Second.publicPort, message.Second.localPort);
    // A request that the allocator does not give up is dropped before the table is locked.
    if (const auto allocator = m_Components.portAllocator.Get(); allocator && !allocator->Remove(request)) return;

    const auto calls = m_Calls.Lock();
    CallRecord* call = calls->Find(request.callId);
    if (!call) return;
    Continue(m_CallContext, *calls, *call, message);
    UpdateAllowFeature();
}

}  // namespace ilumerio
