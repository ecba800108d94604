#include "platform/sound/SoundServer.h"

#include <algorithm>
#include <chrono>

#include "platform/sound/MixerControl.h"
#include "platform/system/Folders.h"

#ifdef __SANITIZE_THREAD__
/// libpulse hands memory between its threads through atomics of its own, which the sanitizer cannot see.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libpulsecommon\nrace:libpulse.so\n";
}
#endif

namespace ilumerio {
namespace {

constexpr std::chrono::seconds kAnswerTimeout{10};

template <typename Info>
void CollectDevice(pa_context*, const Info* info, int end, void* list) {
    if (end != 0) return;
    SoundServer::Device device{info->name, info->description ? info->description : "", false, info->volume,
                               info->mute != 0};
    if constexpr (std::is_same_v<Info, pa_source_info>) device.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
    static_cast<std::vector<SoundServer::Device>*>(list)->push_back(std::move(device));
}

template <const char* pa_server_info::*Field>
void KeepServerField(pa_context*, const pa_server_info* info, void* text) {
    if (info && info->*Field) *static_cast<std::string*>(text) = info->*Field;
}

void KeepSuccess(pa_context*, int success, void* result) {
    *static_cast<bool*>(result) = success != 0;
}

}  // namespace

int SoundServer::Device::Volume() const {
    return static_cast<int>(std::min<pa_volume_t>(pa_cvolume_max(&volume), MixerControl::kMaxVolume));
}

SoundServer::SoundServer() : m_Loop(pa_mainloop_new()) {
    if (m_Loop) m_Context.reset(pa_context_new(pa_mainloop_get_api(m_Loop.get()), kApplicationName));
    if (!m_Context || pa_context_connect(m_Context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
    RunWhile([this] { return !IsReady() && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_Context.get())); });
}

SoundServer::~SoundServer() {
    if (m_Context) pa_context_disconnect(m_Context.get());
}

bool SoundServer::RunWhile(const std::function<bool()>& pending) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + kAnswerTimeout;
    while (pending()) {
        const auto left = duration_cast<microseconds>(deadline - steady_clock::now()).count();
        if (left <= 0 || pa_mainloop_prepare(m_Loop.get(), static_cast<int>(left)) < 0 ||
            pa_mainloop_poll(m_Loop.get()) < 0 || pa_mainloop_dispatch(m_Loop.get()) < 0) {
            return false;
        }
    }
    return true;
}

void SoundServer::Finish(std::initializer_list<pa_operation*> operations) {
    std::vector<Handle<pa_operation, pa_operation_unref>> owned;
    for (pa_operation* operation : operations) {
        if (operation) owned.emplace_back(operation);
    }
    const auto running = [&] {
        return std::ranges::any_of(owned, [](const auto& operation) {
            return pa_operation_get_state(operation.get()) == PA_OPERATION_RUNNING;
        });
    };
    if (!RunWhile(running)) pa_context_disconnect(m_Context.get());
}

pa_operation* SoundServer::AskDefaultDevice(SoundDirection direction, std::string& id) {
    const auto keep = direction == SoundDirection::Capture ? KeepServerField<&pa_server_info::default_source_name>
                                                           : KeepServerField<&pa_server_info::default_sink_name>;
    return pa_context_get_server_info(m_Context.get(), keep, &id);
}

pa_operation* SoundServer::AskDevices(SoundDirection direction, std::vector<Device>& devices) {
    return direction == SoundDirection::Capture
               ? pa_context_get_source_info_list(m_Context.get(), CollectDevice<pa_source_info>, &devices)
               : pa_context_get_sink_info_list(m_Context.get(), CollectDevice<pa_sink_info>, &devices);
}

std::vector<SoundServer::Device> SoundServer::Devices(SoundDirection direction) {
    std::vector<Device> devices;
    if (IsReady()) Finish({AskDevices(direction, devices)});
    return devices;
}

std::pair<std::string, std::vector<SoundServer::Device>> SoundServer::DefaultAndDevices(SoundDirection direction) {
    std::pair<std::string, std::vector<Device>> listed;
    if (IsReady()) Finish({AskDefaultDevice(direction, listed.first), AskDevices(direction, listed.second)});
    return listed;
}

std::optional<SoundServer::Device> SoundServer::Find(SoundDirection direction, const std::string& id) {
    for (Device& device : Devices(direction)) {
        if (device.id == id) return std::move(device);
    }
    return std::nullopt;
}

bool SoundServer::SetVolume(SoundDirection direction, const std::string& id, const pa_cvolume& volume) {
    bool done = false;
    const auto set = direction == SoundDirection::Capture ? pa_context_set_source_volume_by_name
                                                          : pa_context_set_sink_volume_by_name;
    if (IsReady()) Finish({set(m_Context.get(), id.c_str(), &volume, KeepSuccess, &done)});
    return done;
}

bool SoundServer::SetMute(SoundDirection direction, const std::string& id, bool mute) {
    bool done = false;
    const auto set =
        direction == SoundDirection::Capture ? pa_context_set_source_mute_by_name : pa_context_set_sink_mute_by_name;
    if (IsReady()) Finish({set(m_Context.get(), id.c_str(), mute, KeepSuccess, &done)});
    return done;
}

}  // namespace ilumerio
