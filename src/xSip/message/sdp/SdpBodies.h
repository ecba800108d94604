#pragma once

#include <string>

#include "model/SipStackConfig.h"
#include "model/VideoFormat.h"
#include "xSip/message/SipCall.h"
#include "xSip/message/sdp/MediaDirection.h"

/// The session descriptions that we send. Offers list every configured codec, the others the call's own. Each is one
/// the call sends: its "o=" version rises when it differs from the call's last one (`SipCall::origin`).
namespace ilumerio {

/// Empty for a call with neither audio nor collaboration.
std::string BuildOfferSdp(const SipStackConfig& config, const SipCall& call, const VideoFormats& formats);
std::string BuildSessionAnswerSdp(const SipStackConfig& config, const SipCall& call,
                                  MediaDirection direction = MediaDirection::SendReceive);

/// Accepts video: it always has both media, and never SRTP.
std::string BuildAnswerSdp(const SipStackConfig& config, const SipCall& call);

std::string BuildSdpWithVideo(const SipStackConfig& config, const SipCall& call, const VideoFormats& formats);
std::string BuildSdpWithoutVideo(const SipStackConfig& config, const SipCall& call);

/// Empty for a call without audio. Between peers they leave video out, and a hold has no address.
std::string BuildHoldSdp(const SipStackConfig& config, const SipCall& call);
std::string BuildResumeSdp(const SipStackConfig& config, const SipCall& call);

}  // namespace ilumerio
