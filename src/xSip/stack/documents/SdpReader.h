#pragma once

#include <string_view>

#include "model/SipStackConfig.h"
#include "model/VideoFormat.h"
#include "xSip/message/SipCall.h"

namespace ilumerio::sip_stack {

/// Reads a peer's offer or answer into the media of `call`, choosing codecs from the account's lists. What the text
/// does not mention keeps its value, but a medium that it lacks becomes absent. False when it has no usable medium, or
/// one whose codecs we do not have.
bool ParseSDP(std::string_view sdp, const SipStackConfig& account, const VideoFormats& formats, SipCall& call);

}  // namespace ilumerio::sip_stack
