/*
 * Works on one device's volume and mute, looking the device up by its id over a new server
 * connection for each operation, so that nothing is remembered between calls.
 */
#include "platform/sound/MixerControl.h"

#include <algorithm>

#include "platform/sound/SoundServer.h"

namespace ilumerio {
namespace {

// Brings the loudest channel to the volume and the others in proportion: channels at 40000 and
// 20000, scaled to 30000, become 30000 and 15000.
bool Scale(SoundServer& server, SoundDirection direction, SoundServer::Device& device, int volume) {
    pa_cvolume_scale(&device.volume, static_cast<pa_volume_t>(std::clamp(volume, 0, MixerControl::kMaxVolume)));
    return server.SetVolume(direction, device.id, device.volume);
}

}  // namespace

bool MixerControl::SetVolume(int volume) const {
    SoundServer server;
    auto device = server.Find(m_Direction, m_DeviceId);
    return device && Scale(server, m_Direction, *device, volume);
}

bool MixerControl::ChangeVolumeToLevel(int level) const {
    SoundServer server;
    auto device = server.Find(m_Direction, m_DeviceId);
    // Compared as levels, so a volume of 700, which is level 2, stays at 700 when level 2 is asked
    // for, rather than dropping to 512.
    if (!device || device->Volume() / kVolumePerLevel == level) return false;
    return Scale(server, m_Direction, *device, level * kVolumePerLevel);
}

std::optional<int> MixerControl::Volume() const {
    const auto device = SoundServer().Find(m_Direction, m_DeviceId);
    if (!device) return std::nullopt;
    return device->Volume();
}

bool MixerControl::SetLevel(int level) const {
    // Level 255 gives 65280, which reads back as 255. The mute is left alone when the volume could
    // not be set.
    return SetVolume(std::clamp(level, 0, kMaxLevel) * kVolumePerLevel) && SetMute(level <= 0);
}

std::optional<int> MixerControl::Level() const {
    const auto volume = Volume();
    return volume ? std::optional(*volume / kVolumePerLevel) : std::nullopt;
}

bool MixerControl::SetMute(bool mute) const {
    return SoundServer().SetMute(m_Direction, m_DeviceId, mute);
}

std::optional<bool> MixerControl::IsMuted() const {
    const auto device = SoundServer().Find(m_Direction, m_DeviceId);
    return device ? std::optional(device->muted) : std::nullopt;
}

}  // namespace ilumerio
