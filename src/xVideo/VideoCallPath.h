#pragma once

#include "model/CallMedia.h"
#include "model/CallRelayInfo.h"
#include "xVideo/VideoApi.h"
#include "xVideo/capture/CameraFormats.h"

namespace ilumerio {

/// Sets up and starts an initialised channel for a one-to-one call in the agreed `format`. Without a camera it only
/// receives. True when it sends.
bool StartCallPath(VideoApi& api, const CallMedia& media, const CallRelayInfo& relay, const CameraFormat& format,
                   const std::optional<std::string>& cameraName);

}  // namespace ilumerio
