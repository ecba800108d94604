#pragma once

#include <pulse/pulseaudio.h>

#include <functional>

#include "platform/sound/SoundApi.h"
#include "platform/system/Handle.h"

namespace ilumerio {

/// A short-lived connection to PulseAudio, or to PipeWire in its place; private to this folder. Every request blocks,
/// and fails when the server is missing or does not answer in time.
class SoundServer {
public:
    struct Device {
        std::string id;
        std::string description;
        bool isMonitor = false;
        pa_cvolume volume{};
        bool muted = false;

        /// Of the loudest channel, 0 to `MixerControl::kMaxVolume`.
        int Volume() const;
    };

    SoundServer();
    ~SoundServer();

    std::vector<Device> Devices(SoundDirection direction);
    /// The default device's id, and the devices, asked together so that they take one round trip.
    std::pair<std::string, std::vector<Device>> DefaultAndDevices(SoundDirection direction);
    std::optional<Device> Find(SoundDirection direction, const std::string& id);
    bool SetVolume(SoundDirection direction, const std::string& id, const pa_cvolume& volume);
    bool SetMute(SoundDirection direction, const std::string& id, bool mute);

private:
    bool IsReady() const { return m_Context && pa_context_get_state(m_Context.get()) == PA_CONTEXT_READY; }
    bool RunWhile(const std::function<bool()>& pending);
    /// Runs until every request is answered; null ones, which could not be made, are passed over.
    void Finish(std::initializer_list<pa_operation*> operations);
    pa_operation* AskDefaultDevice(SoundDirection direction, std::string& id);
    pa_operation* AskDevices(SoundDirection direction, std::vector<Device>& devices);

    Handle<pa_mainloop, pa_mainloop_free> m_Loop;
    Handle<pa_context, pa_context_unref> m_Context;
};

}  // namespace ilumerio
