#pragma once

#include "xEngine/calls/CallContext.h"
#include "xEngine/calls/CallRecords.h"
#include "xEngine/events/SignInEvents.h"
#include "xEngine/ports/PortAllocator.h"

/// In tunnel mode each stream of a call has a channel through the tunnel, bound to the stream's local port.
namespace ilumerio {

/// False without a tunnel. The answer is for `AdoptTunnelChannels`.
bool RequestMediaTunnel(const CallContext& context, CallRecord& call, PortDirection direction, PortKind kind);

/// Gives the channels to their call and queues the outcome as the port allocator would: the tunnel server's address
/// and the channel numbers are the public side. Channels that no call waits for are closed.
void AdoptTunnelChannels(const CallContext& context, const TunnelChannelMessage& answer);

/// A channel that is still being asked for is closed when it arrives.
void CloseMediaTunnel(const CallContext& context, CallRecord& call, Stream stream);

/// Points the stream's channel, if it has one, at the next hop, and `copy` at the tunnel's local end instead.
void RedirectIntoTunnel(const CallContext& context, CallRecord& copy, Stream stream);

}  // namespace ilumerio
