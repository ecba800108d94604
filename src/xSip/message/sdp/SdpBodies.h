#pragma once

#include <string>

#include "model/SipStackConfig.h"
#include "model/VideoFormat.h"
#include "xSip/message/SipCall.h"

/// The session descriptions that we send. Offers list every configured codec, the others the call's own.
namespace ilumerio {

/// Empty for a call with neither audio nor collaboration.
std::string BuildOfferSdp(const SipStackConfig& config, const SipCall& call, const VideoFormats& formats);
std::string BuildSessionAnswerSdp(const SipStackConfig& config, const SipCall& call);

/// Accepts video: it always has both media, and never SRTP.
std::string BuildAnswerSdp(const SipStackConfig& config, const SipCall& call);

std::string BuildSdpWithVideo(const SipStackConfig& config, const SipCall& call, const VideoFormats& formats);
std::string BuildSdpWithoutVideo(const SipStackConfig& config, const SipCall& call);

/// These two leave video out, and are empty for a call without audio.
std::string BuildHoldSdp(const SipStackConfig& config, const SipCall& call);
std::string BuildResumeSdp(const SipStackConfig& config, const SipCall& call);

}  // namespace ilumerio
