#pragma once

#include <mutex>

namespace ilumerio {

/// A video sender whose frame rate the peer's audio loss reports may step down and up again.
/// Called on the audio engine's network thread, under the lock of `CurrentVideoSender`.
class VideoRateControl {
public:
    virtual ~VideoRateControl() = default;

    /// What the encoder was configured with, whatever `SetTXFrameRate` did since; 0 without an encoder.
    virtual int ConfiguredFrameRate() const = 0;

    /// False when nothing is being sent.
    virtual bool SetTXFrameRate(int framesPerSecond) = 0;
};

/// The process's newest video sender. Call `Set` and `Clear` with no lock held that the sender's operations take.
class CurrentVideoSender {
public:
    static void Set(VideoRateControl& sender) {
        const std::lock_guard lock(s_Mutex);
        s_Sender = &sender;
    }

    /// Waits for a call in progress. A sender that has been replaced leaves its successor in place.
    static void Clear(const VideoRateControl& sender) {
        const std::lock_guard lock(s_Mutex);
        if (s_Sender == &sender) s_Sender = nullptr;
    }

    /// Runs `action(sender)` when there is one.
    template <typename Action>
    static void With(Action&& action) {
        const std::lock_guard lock(s_Mutex);
        if (s_Sender) action(*s_Sender);
    }

private:
    static inline std::mutex s_Mutex;
    static inline VideoRateControl* s_Sender = nullptr;
};

}  // namespace ilumerio
