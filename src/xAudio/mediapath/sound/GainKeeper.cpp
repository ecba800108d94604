#include "xAudio/mediapath/sound/GainKeeper.h"

#include <utility>

#include "platform/system/ThisThread.h"

namespace ilumerio {

GainKeeper::GainKeeper(MixerControl microphone, int startVolume)
    : m_Microphone(std::move(microphone)), m_LastVolume(startVolume), m_Thread([this] { run(); }) {
    // Here rather than on the thread itself, so that whoever sees this thread go on can tell whether it has ended.
    SetThreadName(m_Thread.native_handle(), "Audio gain");
}

GainKeeper::~GainKeeper() {
    finish();
    m_Thread.join();
}

void GainKeeper::finish() {
    {
        const std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    m_Changed.notify_one();
}

int GainKeeper::startLevel() const {
    return m_LastVolume / MixerControl::kVolumePerLevel;
}

void GainKeeper::post(HardwareGainControl::Order order) {
    const std::lock_guard lock(m_Mutex);
    m_Order = {order.level, order.byUser || (m_Order && m_Order->byUser)};
    m_Changed.notify_one();
}

void GainKeeper::run() {
    while (true) {
        std::unique_lock lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_Order || m_Stopping; });
        if (m_Stopping) break;
        const HardwareGainControl::Order order = *std::exchange(m_Order, std::nullopt);
        lock.unlock();

        // Only the user's own setting may unmute: a microphone muted in the system's panel must stay so.
        if (order.byUser) {
            m_Microphone.SetLevel(order.level);
            m_LastVolume = order.level * MixerControl::kVolumePerLevel;
        } else {
            m_Adjusted = m_Microphone.ChangeVolumeToLevel(order.level) || m_Adjusted;
        }
    }
    // Asking the mixer takes a connection to the sound server: only when the control has changed the level.
    if (m_Adjusted && m_Microphone.Volume() != m_LastVolume) m_Microphone.SetVolume(m_LastVolume);
}

}  // namespace ilumerio
