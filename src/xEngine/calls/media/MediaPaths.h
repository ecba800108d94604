#pragma once

#include "xEngine/calls/CallContext.h"
#include "xEngine/calls/CallRequests.h"

/// Opening and closing a call's streams in the components that carry them. An absent component is skipped.
namespace ilumerio {

// Audio: a call's, or a session's voice.

/// At once, on the engine's thread. A channel that is open stays. With `musicPath` it opens held with that music, and
/// the microphone reaches the peer only once the channel is resumed.
void OpenVoicePath(const CallContext& context, CallRecord& call, const std::string& musicPath = {});

/// Queues the closing, and takes the channel from the record. With `notifyUi` the UI then drops the video.
void DropVoicePath(const CallContext& context, CallRecord& call, bool notifyUi = false);

/// Enters `Held` or `Connected`, unmuted, and queues the same for the channel.
void SetHeld(const CallContext& context, CallRecord& call, bool held);

/// Queues the muting or holding, ours or the far end's, that the record says, for a channel that has just been opened
/// or resumed.
void RestoreSilence(const CallContext& context, const CallRecord& call);

/// False when the call is not connected or is so already.
bool SetMuted(const CallContext& context, CallRecord& call, bool muted);

/// On the engine's thread. False without an audio engine.
bool PerformCallAction(const CallContext& context, const CallActionEvent& action);

// The others.

void OpenVideoPath(const CallContext& context, CallRecord& call);
void StartActivity(const CallContext& context, CallRecord& call);

/// The name of the call's share in the sharing controller: its conference's id, else its own.
std::string ShareKeyOf(CallSet& calls, const CallRecord& call);
void StartShare(const CallContext& context, CallRecord& call, const std::string& key);

}  // namespace ilumerio
