#pragma once

#include "platform/sound/SoundApi.h"

namespace ilumerio {

/// The system's volume and mute of one device, which all programs share. Any thread may call; each call waits for the
/// sound server, so none belongs in a sound callback. A device that is gone gives false or nothing.
class MixerControl {
public:
    static constexpr int kMaxVolume = 65535;
    static constexpr int kMaxLevel = 255;
    static constexpr int kVolumePerLevel = 256;

    MixerControl(SoundDirection direction, std::string deviceId)
        : m_Direction(direction), m_DeviceId(std::move(deviceId)) {}

    /// Of the loudest channel; the balance is kept.
    bool SetVolume(int volume) const;
    std::optional<int> Volume() const;

    /// Level 0 also mutes, and any other unmutes.
    bool SetLevel(int level) const;
    /// To the volume of that level, neither muting nor unmuting, unless the device is at that level already: over one
    /// connection, where `Level` and then `SetVolume` make one each. True when it was changed.
    bool ChangeVolumeToLevel(int level) const;
    std::optional<int> Level() const;

    bool SetMute(bool mute) const;
    std::optional<bool> IsMuted() const;

private:
    SoundDirection m_Direction;
    std::string m_DeviceId;
};

}  // namespace ilumerio
