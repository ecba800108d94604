#pragma once

#include <string>

namespace ilumerio {

/// The configuration's `Speaker` and `SpeakerVolume`, as the players take them.
struct SpeakerSettings {
    std::string device;  ///< Empty for the system's default.
    int volume = 75;     ///< Percent.
};

}  // namespace ilumerio
