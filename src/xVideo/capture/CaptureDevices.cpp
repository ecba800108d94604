/*
 * Lists the cameras under the text by which settings refer to them, and finds one again from such
 * text. Nothing is cached: each lookup asks the platform for its cameras anew, so the result
 * follows devices that come and go.
 */
#include "xVideo/capture/CaptureDevices.h"

#include <algorithm>

#include "platform/graph/Camera.h"

namespace ilumerio {
namespace {

constexpr size_t kMaxIdLength = 40;

// A camera "Cam" with the id "usb&1" becomes "Cam {usb_1 }". The shortened and altered id serves
// for matching only; CaptureDevice keeps the full one for opening the camera.
std::string EntryOf(const graph::CameraInfo& camera) {
    std::string id = camera.id.substr(0, kMaxIdLength);
    std::ranges::replace(id, '&', '_');
    return camera.name + " {" + id + " }";
}

}  // namespace

std::vector<CaptureDevice> ListDevices() {
    std::vector<CaptureDevice> devices;
    for (const graph::CameraInfo& camera : graph::Camera::List())
        if (!camera.name.empty()) devices.push_back({EntryOf(camera), camera.id});
    return devices;
}

std::vector<std::string> ListVideoCaptureDevices() {
    std::vector<std::string> entries;
    for (const CaptureDevice& device : ListDevices())
        entries.push_back(device.entry);
    return entries;
}

bool VideoCaptureDevicePresent() {
    return !ListDevices().empty();
}

std::optional<CaptureDevice> FindCaptureDevice(std::string_view setting) {
    // An empty setting is a prefix of each entry and so selects the first camera.
    for (const CaptureDevice& device : ListDevices())
        if (device.entry.starts_with(setting)) return device;
    return std::nullopt;
}

bool TryCaptureFormat(const std::vector<graph::CameraMode>& modes, graph::Size size, int rate) {
    return std::ranges::any_of(modes, [&](const auto& mode) { return mode.size == size && mode.HasRate(rate); });
}

}  // namespace ilumerio
