#pragma once

#include "xEngine/calls/CallContext.h"

/// The files of recorded video calls.
namespace ilumerio {

/// Without a trailing separator. It may not exist yet.
std::string RecordingFolder();

/// The path of the call's files, less what follows the base name. The sound is in this path plus ".wav".
std::string RecordingBasePath(const std::string& callId);

/// Asks the user to save what was recorded of an ending call, if anything was.
void OfferVideoRecording(const CallContext& context, const CallRecord& call);

}  // namespace ilumerio
