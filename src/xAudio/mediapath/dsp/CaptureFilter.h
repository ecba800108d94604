#pragma once

#include <array>
#include <atomic>

#include "xAudio/mediapath/core/Samples.h"

namespace ilumerio {

/// The microphone's voice band-pass, for 8000 Hz: it removes hum and offset, and lifts 300 to 1000 Hz a little.
/// Its phase holds speech back by some half a millisecond (4 to 5 samples).
class CaptureFilter {
public:
    void process(Samples samples);

    /// Any thread may call; it takes effect at the next frame.
    void markReset() { m_ResetPending = true; }

private:
    static constexpr size_t kOrder = 6;

    // The latest first.
    std::array<float, kOrder> m_Inputs{};
    std::array<float, kOrder> m_Outputs{};
    std::atomic<bool> m_ResetPending = false;
};

}  // namespace ilumerio
