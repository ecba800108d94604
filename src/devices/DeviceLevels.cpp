/*
 * Turns mixer levels into percentages and picks the one to show: the saved text, then the device's
 * own level, then the fallback.
 */
#include "devices/DeviceLevels.h"

#include <cmath>

#include "platform/sound/MixerControl.h"

namespace ilumerio {

int PercentOf(int volume) {
    return static_cast<int>(std::lround(volume * 100.0 / MixerControl::kMaxVolume));
}

std::string ShownVolume(const std::string& saved, SoundDirection kind, const std::string& deviceName,
                        const std::string& fallback) {
    if (!saved.empty()) return saved;
    const auto device = SoundApi::FindDevice(kind, deviceName, PrefixMatch::Last);
    // A missing device and a level that cannot be read both lead to the fallback.
    const auto volume = device ? MixerControl(kind, device->id).Volume() : std::nullopt;
    return volume ? std::to_string(PercentOf(*volume)) : fallback;
}

}  // namespace ilumerio
