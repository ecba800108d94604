#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/sound/MixerControl.h"
#include "xAudio/mediapath/sound/HardwareGainControl.h"

namespace ilumerio {

/// Carries out the gain control's orders on a thread of its own, since the mixer is too slow for the sound callback.
class GainKeeper {
public:
    explicit GainKeeper(MixerControl microphone);
    ~GainKeeper();

    /// Never waits for the mixer. An order that has not been carried out yet is replaced.
    void post(HardwareGainControl::Order order);

private:
    void run();

    const MixerControl m_Microphone;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::optional<HardwareGainControl::Order> m_Order;
    bool m_Stopping = false;
    std::thread m_Thread;
};

}  // namespace ilumerio
