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

    std::string DefaultDevice(SoundDirection direction);
    std::vector<Device> Devices(SoundDirection direction);
    std::optional<Device> Find(SoundDirection direction, const std::string& id);
    bool SetVolume(SoundDirection direction, const std::string& id, const pa_cvolume& volume);
    bool SetMute(SoundDirection direction, const std::string& id, bool mute);

private:
    bool IsReady() const { return m_Context && pa_context_get_state(m_Context.get()) == PA_CONTEXT_READY; }
    bool RunWhile(const std::function<bool()>& pending);
    void Finish(pa_operation* operation);

    Handle<pa_mainloop, pa_mainloop_free> m_Loop;
    Handle<pa_context, pa_context_unref> m_Context;
};

}  // namespace ilumerio
