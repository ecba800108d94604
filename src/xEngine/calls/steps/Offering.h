#pragma once

#include <optional>

#include "xEngine/calls/CallContext.h"
#include "xSip/stack/CallSetup.h"

/// Our own offers: from the user's wish to the INVITE.
namespace ilumerio {

/// With a layout it is a video call. An empty call id is replaced by a new one.
CallRecord RecordOfCall(const std::string& sipId, const std::string& callId,
                        const std::optional<VideoWindowLayout>& layout);
CallRecord RecordOfSession(const std::string& sipId, const std::string& callId, const SessionRequest& request);

/// What the peer is told of a session.
CollaborationOffer OfferOf(const CallCollabInfo& collab);

/// Enters the call into the table and invites the peer, now or once the ports are there. The legs of a conference are
/// exempt from the limits. False leaves nothing behind.
bool StartOutgoing(const CallContext& context, CallSet& calls, CallRecord call);

/// For a call that has its ports. False when the INVITE cannot be sent.
bool SendInvite(const CallContext& context, CallSet& calls, CallRecord& call);

}  // namespace ilumerio
