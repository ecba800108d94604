#pragma once

#include <atomic>
#include <optional>

#include "xAudio/mediapath/core/MediaPort.h"

namespace ilumerio {

/// Decides once a second what the microphone's mixer level (0 to 255) should be. It never changes a sample.
class HardwareGainControl {
public:
    struct Order {
        int level = 0;
        bool byUser = false;  ///< It comes from `setMaxLevel`.
    };

    explicit HardwareGainControl(const PortFormat& format);

    /// Any thread may call. The next frame orders this level, which is the ceiling from then on.
    void setMaxLevel(int level) { m_PendingLevel = std::clamp(level, 0, kTopLevel); }

    /// Makes the level that the mixer has the ceiling, without an order, unless the user's own is on its way. Only
    /// while no frame is processed.
    void startAt(int level);

    /// Every second ends in an order, changed or not, which undoes what others did to the mixer.
    std::optional<Order> process(SampleView frame);

    void reset();

private:
    static constexpr int kTopLevel = 255;
    static constexpr int kNoLevel = -1;

    int levelAfter(int peakSum) const;

    const int m_FramesPerPeriod;
    std::atomic<int> m_PendingLevel = kNoLevel;
    int m_MaxLevel = 175;
    int m_Level = m_MaxLevel;
    int m_FrameCount = 0;
    int m_PeakSum = 0;
};

}  // namespace ilumerio
