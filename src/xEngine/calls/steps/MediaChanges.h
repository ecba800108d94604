#pragma once

#include "xEngine/calls/CallContext.h"
#include "xEngine/ports/PortAllocator.h"

/// Changes to the media of an established call: resuming, added video, and a side that has moved to another client.
namespace ilumerio {

/// Asks the peer to take the call off hold. Only one call may be connected at a time.
bool RequestResume(const CallContext& context, const CallSet& calls, const CallRecord& call);

/// Gets a video port, and then offers it or answers the peer's offer. The call goes on without video if that fails: a
/// peer's offer is refused, and the UI hears that our own came to nothing.
void BeginAddingVideo(const CallContext& context, CallRecord& call, PortDirection direction);
void FinishAddingVideo(const CallContext& context, CallRecord& call, PortDirection direction, bool hasPort);

/// Forgets the video stream and frees what was kept for it.
void ClearVideo(const CallContext& context, CallRecord& call);

/// Gets new ports for a peer that has moved, and then answers it and reopens the media. The call ends if that fails.
void BeginPeerUpdate(const CallContext& context, CallSet& calls, CallRecord& call, const SessionDescription& update);
void FinishPeerUpdate(const CallContext& context, CallSet& calls, CallRecord& call, bool hasPorts);

/// Gets new ports for a call that this client has taken over from another of the account's, and then asks the peer to
/// send to them. The call ends if that fails.
void BeginHandoff(const CallContext& context, CallSet& calls, CallRecord& call);
void FinishHandoff(const CallContext& context, CallSet& calls, CallRecord& call, bool hasPorts);

/// The peer has agreed to talk to this client from now on.
void ResumeAfterHandoff(const CallContext& context, CallRecord& call, const SessionDescription& answer);

}  // namespace ilumerio
