#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The sound devices, by the names that the user sees and that the configuration keeps. Any thread may call;
/// each call asks the sound server, so none belongs in a sound callback.
namespace ilumerio {

enum class SoundDirection { Capture = 1, Playback = 2 };

struct SoundDeviceInfo {
    std::string name;  ///< For people; unique within its direction.
    std::string id;    ///< The sound server's name for it.
    /// The system's, of its loudest channel, 0 to 65535, when it was listed.
    int volume = 0;
};

/// Both directions' devices, each as `SoundApi::ListDevices` gives them.
struct SoundDeviceLists {
    std::vector<SoundDeviceInfo> capture;
    std::vector<SoundDeviceInfo> playback;
};

/// Which device a name that none has exactly stands for, of those whose names begin with it. A call's audio takes the
/// last, and the players take the first.
enum class PrefixMatch { First, Last };

namespace SoundApi {

/// The default device comes first. Empty without a sound server.
std::vector<SoundDeviceInfo> ListDevices(SoundDirection direction);
/// Over one connection to the sound server, where two calls of `ListDevices` make two. With `only`, the other
/// direction's list stays empty and is not asked for.
SoundDeviceLists ListAllDevices(std::optional<SoundDirection> only = std::nullopt);

/// The device of that name, else the first or the last whose name begins with it, else the default one; empty when
/// there is none.
std::optional<SoundDeviceInfo> ChooseDevice(const std::vector<SoundDeviceInfo>& devices, std::string_view name,
                                            PrefixMatch match);

inline std::optional<SoundDeviceInfo> FindDevice(SoundDirection direction, std::string_view name, PrefixMatch match) {
    return ChooseDevice(ListDevices(direction), name, match);
}

}  // namespace SoundApi
}  // namespace ilumerio
