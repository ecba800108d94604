#pragma once

#include "xEngine/calls/CallContext.h"
#include "xEngine/calls/CallRecords.h"
#include "xEngine/events/PortEvents.h"
#include "xSip/stack/CallSetup.h"

/// How a call's media reach the peer: straight to its private address, between public addresses, or through the relay.
/// In tunnel mode the last two start with a tunnel channel.
namespace ilumerio {

enum class PortOutcome {
    Ready,    ///< The record has its ports.
    Pending,  ///< They come as a `PortAllocationMessage`, for `StorePorts`.
    Failed,
};

bool IsOutOfPrivateReach(const CallContext& context, const std::string& sipId);

/// Chooses the route by what the SBC knows of the peer, and gets the ports of `kind` for it. They stay reserved in the
/// port table until the media take them over.
PortOutcome ChooseMediaRoute(const CallContext& context, CallRecord& call, PortDirection direction, PortKind kind);

/// Takes over pending ports, which their allocator must have freed. False when they are of no use.
bool StorePorts(const CallContext& context, CallRecord& call, const PortAllocationMessage& result);

/// Where the peer is asked to send.
LocalStream AdvertisedStream(const CallRecord& call, Stream stream);
LocalMedia AdvertisedMedia(const CallRecord& call, bool secondStream);

/// The call as a media engine must see it to open `stream`: with its relay header, and pointing into the tunnel where
/// it has a channel. The record itself keeps the peer's address, so this can be repeated.
CallRecord Routed(const CallContext& context, CallRecord call, Stream stream);

}  // namespace ilumerio
