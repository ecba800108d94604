#pragma once

#include "xEngine/calls/CallContext.h"
#include "xEngine/calls/CallEvents.h"

/// The bookkeeping of hosted conferences as their legs come and go.
namespace ilumerio {

SessionEvent ConferenceNotice(SessionCode code, ConferenceKind kind);

/// With a call id it is about that party.
SessionEvent ConferenceNotice(SessionCode code, const ConferenceEntry& conference, const std::string& callId = {});

/// Lists the conference and queues a leg to each party that has not joined and is not held back.
StartedConference OpenConference(const CallContext& context, CallSet& calls, ConferenceEntry conference);

/// Makes an audio conference of two connected calls, and tells the UI.
void JoinCalls(const CallContext& context, CallSet& calls, const CallRecord& first, const CallRecord& second);

/// All video legs send from one port under one key: those of the first leg that has its ports. Through the tunnel
/// they also go by the relay.
void ShareVideoLeg(const CallContext& context, CallSet& calls, ConferenceEntry& conference, CallRecord& leg);

/// The leg has been answered.
void PartyJoined(const CallContext& context, ConferenceEntry& conference, CallRecord& leg);

/// The leg has ended or could not be placed; the last one ends the conference. Any other call id does nothing.
void LeaveConference(const CallContext& context, CallSet& calls, const std::string& callId);

/// Takes the conference off the list and returns it. Its legs are the caller's to end.
ConferenceEntry CloseConference(const CallContext& context, CallSet& calls, const ConferenceEntry& conference);

}  // namespace ilumerio
