/*
 * Compares the configured names with the devices present now and empties those that are gone. With
 * no name configured it answers false at once, without asking for devices.
 */
#include "devices/ConfiguredDevices.h"

#include <algorithm>

#include "platform/sound/SoundApi.h"
#include "xVideo/capture/CaptureDevices.h"

namespace ilumerio {

bool CheckConfiguredDevices(std::string& microphone, std::string& speaker, std::string& camera) {
    if (microphone.empty() && speaker.empty() && camera.empty()) return false;
    const auto [inputs, outputs] = SoundApi::ListAllDevices();

    bool changed = inputs.empty() && outputs.empty();
    const auto keepIf = [&changed](std::string& name, bool exists) {
        if (name.empty() || exists) return;
        name.clear();
        changed = true;
    };
    keepIf(microphone, std::ranges::count(inputs, microphone, &SoundDeviceInfo::name) > 0);
    keepIf(speaker, std::ranges::count(outputs, speaker, &SoundDeviceInfo::name) > 0);
    // A camera is matched by the start of its entry, so "Cam" is kept when "Cam {1}" is present.
    keepIf(camera, std::ranges::any_of(ListVideoCaptureDevices(),
                                       [&](const std::string& entry) { return entry.starts_with(camera); }));
    return changed;
}

}  // namespace ilumerio
