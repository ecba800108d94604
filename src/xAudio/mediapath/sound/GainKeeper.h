#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/sound/MixerControl.h"
#include "xAudio/mediapath/sound/HardwareGainControl.h"

namespace ilumerio {

/// Carries out the gain control's orders on a thread of its own, since the mixer is too slow for the sound callback.
/// What the control did on its own is undone at the end, on that thread: the microphone is left at the user's last
/// level, or else at the one it had before. The destructor waits for it.
class GainKeeper {
public:
    /// `startVolume` (0 to 65535) is the microphone's as listed for opening it, so the server is not asked again.
    GainKeeper(MixerControl microphone, int startVolume);
    ~GainKeeper();

    /// The mixer's level when this began, before the first `post`.
    int startLevel() const;

    /// Never waits for the mixer. An order that has not been carried out yet is replaced.
    void post(HardwareGainControl::Order order);

    /// Ends the keeping without waiting for the mixer; nothing is posted afterwards.
    void finish();

private:
    void run();

    const MixerControl m_Microphone;
    int m_LastVolume;         ///< To leave behind. The thread's own once it runs.
    bool m_Adjusted = false;  ///< By the control on its own. The thread's own.
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::optional<HardwareGainControl::Order> m_Order;
    bool m_Stopping = false;
    std::thread m_Thread;
};

}  // namespace ilumerio
