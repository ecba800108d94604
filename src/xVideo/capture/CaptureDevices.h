#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/graph/CameraDriver.h"

/// Cameras as the settings name them: by the entry "name {id }", or by the beginning of it. Any thread may call.
namespace ilumerio {

struct CaptureDevice {
    std::string entry;
    std::string id;  ///< For `graph::Camera`.
};

std::vector<CaptureDevice> ListDevices();

/// The entries of all cameras.
std::vector<std::string> ListVideoCaptureDevices();

bool VideoCaptureDevicePresent();

/// The first camera whose entry begins with `setting`, letter case included.
std::optional<CaptureDevice> FindCaptureDevice(std::string_view setting);

/// Whether a camera with these modes delivers the size at the rate, without scaling.
bool TryCaptureFormat(const std::vector<graph::CameraMode>& modes, graph::Size size, int rate);

}  // namespace ilumerio
