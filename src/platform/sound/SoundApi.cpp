/*
 * Lists the sound server's devices under names fit for people, and finds the one that a configured
 * name stands for. Listing makes the names unique and moves the default device to the front.
 * Choosing relies on that order, since it falls back to the first entry.
 */
#include "platform/sound/SoundApi.h"

#include <algorithm>

#include "platform/sound/SoundServer.h"

namespace ilumerio::SoundApi {
namespace {

std::string WithoutOuterSpaces(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    // Once a first character is found there is a last one too, so the length cannot wrap; text of
    // nothing but spaces gives an empty string.
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

std::vector<SoundDeviceInfo> ListOn(SoundServer& server, SoundDirection direction) {
    const auto [defaultId, listed] = server.DefaultAndDevices(direction);

    std::vector<SoundDeviceInfo> devices;
    for (const SoundServer::Device& device : listed) {
        // What a speaker plays is no microphone, unless the user has made it the default one.
        if (device.isMonitor && device.id != defaultId) continue;
        const std::string base = WithoutOuterSpaces(device.description.empty() ? device.id : device.description);
        std::string name = base;
        // A second "USB Audio" becomes "USB Audio (2)", and a number already taken is passed over.
        // Names are compared with those listed so far, in the server's order.
        for (int n = 2; std::ranges::count(devices, name, &SoundDeviceInfo::name) > 0; ++n)
            name = base + " (" + std::to_string(n) + ")";
        devices.push_back({name, device.id, device.Volume()});
    }
    // Done after the naming, so the default device may carry a number. The others keep their
    // order, which decides between first and last prefix matches.
    std::ranges::stable_partition(devices, [&](const SoundDeviceInfo& device) { return device.id == defaultId; });
    return devices;
}

}  // namespace

std::vector<SoundDeviceInfo> ListDevices(SoundDirection direction) {
    SoundServer server;
    return ListOn(server, direction);
}

SoundDeviceLists ListAllDevices(std::optional<SoundDirection> only) {
    SoundServer server;
    SoundDeviceLists lists;
    // An empty `only` differs from both directions, so both lists are then filled.
    if (only != SoundDirection::Playback) lists.capture = ListOn(server, SoundDirection::Capture);
    if (only != SoundDirection::Capture) lists.playback = ListOn(server, SoundDirection::Playback);
    return lists;
}

std::optional<SoundDeviceInfo> ChooseDevice(const std::vector<SoundDeviceInfo>& devices, std::string_view name,
                                            PrefixMatch match) {
    if (devices.empty()) return std::nullopt;
    const SoundDeviceInfo* beginning = nullptr;
    for (const SoundDeviceInfo& device : devices) {
        if (device.name == name) return device;
        // An empty name begins every name, so without its check `PrefixMatch::Last` would give the
        // last device instead of the default. The loop runs on after a match, because an exact
        // name further down wins.
        if (!name.empty() && device.name.starts_with(name) && (!beginning || match == PrefixMatch::Last))
            beginning = &device;
    }
    return beginning ? *beginning : devices.front();
}

}  // namespace ilumerio::SoundApi
