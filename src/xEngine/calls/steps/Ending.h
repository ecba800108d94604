#pragma once

#include "xEngine/calls/CallContext.h"

/// Taking calls out of the table. The references to the call that these are given end with them.
namespace ilumerio {

enum class EndCause {
    User,        ///< Or the engine on the user's behalf. The peer is told.
    Redirected,  ///< The peer has been sent elsewhere, and the call log stays silent.
    Peer,
    PeerLost,  ///< The peer stopped answering. The stack forgets the dialog, and the UI hears why.
    NoAnswer,
    DiskFull,        ///< What we received found no room. The peer is told, as after `User`.
    ConnectionLost,  ///< The session's own connection to the peer broke. The peer is told, as after `User`.
};

/// Stops everything that the call started, writes its log entry, and takes it out of its conference.
/// With `notify` the UI hears that it has ended.
void EndCall(const CallContext& context, CallSet& calls, CallRecord& call, EndCause cause, bool notify);

/// The same for a leg whose conference is gone already, and whose share therefore cannot be found through it.
void EndLeg(const CallContext& context, CallSet& calls, CallRecord& call, const std::string& conferenceId, bool notify);

}  // namespace ilumerio
