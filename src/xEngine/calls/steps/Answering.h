#pragma once

#include "xEngine/calls/CallContext.h"

/// A peer's offers: showing them to the user, and answering them.
namespace ilumerio {

/// For an offered call or session that has its ports and still keeps the offer in `RemoteSdp`: rings and tells the UI.
void PresentIncoming(const CallContext& context, CallRecord& call);

/// Sends 200 OK and queues the opening of the audio.
void AnswerCall(const CallContext& context, CallRecord& call);

/// Without `sendOk` only our own side is set up, as after a hand-off.
void AnswerSession(const CallContext& context, CallRecord& call, const SessionRequest& request, bool sendOk);

/// What both sides do once a session is agreed: start its data, or ask the UI for its window, and tell the user.
void BeginSession(const CallContext& context, CallRecord& call);

}  // namespace ilumerio
