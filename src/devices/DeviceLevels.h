#pragma once

#include <optional>
#include <string>

#include "platform/sound/SoundApi.h"

/// Only the volumes that the user has saved are given to the system. Where there is none, a screen shows the system's
/// own level of the device, so that a test or a look at the settings changes nothing. Any thread may call; each call
/// asks the sound server.
namespace ilumerio {

// What a screen shows when there is no device to ask.
inline constexpr char kShownSpeakerVolume[] = "25";
inline constexpr char kShownMicVolume[] = "75";

/// A volume of `MixerControl` in percent, rounded.
int PercentOf(int volume);

/// The saved percent, else the system's level of the device of that name as the calls choose it, else `fallback`.
std::string ShownVolume(const std::string& saved, SoundDirection kind, const std::string& deviceName,
                        const std::string& fallback);

}  // namespace ilumerio
