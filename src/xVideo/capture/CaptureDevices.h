#pragma once

#include <string>
#include <vector>

/// Cameras as the settings name them: by the entry "name {id }", or by the beginning of it. Any thread may call.
namespace ilumerio {

/// The entries of all cameras.
std::vector<std::string> ListVideoCaptureDevices();

bool VideoCaptureDevicePresent();

}  // namespace ilumerio
