#include "xAudio/mediapath/sound/HardwareGainControl.h"

#include <cstdlib>

namespace ilumerio {
namespace {

// The average of the frames' peaks.
constexpr int kLoud = 8192;
constexpr int kGood = 2048;
constexpr int kAudible = 512;

constexpr int kMinLevel = 10;
constexpr int kRaiseFloor = 15;

}  // namespace

HardwareGainControl::HardwareGainControl(const PortFormat& format)
    : m_FramesPerPeriod(format.clockRate / static_cast<int>(format.samplesPerFrame)) {}

void HardwareGainControl::startAt(int level) {
    if (m_PendingLevel != kNoLevel) return;
    m_MaxLevel = std::clamp(level, 0, kTopLevel);
    reset();
}

void HardwareGainControl::reset() {
    m_Level = m_MaxLevel;
    m_FrameCount = m_PeakSum = 0;
}

std::optional<HardwareGainControl::Order> HardwareGainControl::process(SampleView frame) {
    std::optional<Order> order;
    if (const int level = m_PendingLevel.exchange(kNoLevel); level != kNoLevel) {
        m_MaxLevel = level;
        reset();
        order = {level, true};
    }

    int peak = 0;
    for (const int16_t sample : frame)
        peak = std::max(peak, std::abs(sample));
    m_PeakSum += peak;
    if (++m_FrameCount < m_FramesPerPeriod) return order;

    m_Level = std::min(levelAfter(m_PeakSum), m_MaxLevel);
    m_FrameCount = m_PeakSum = 0;
    return Order{m_Level};
}

int HardwareGainControl::levelAfter(int peakSum) const {
    if (peakSum >= kLoud * m_FramesPerPeriod) return std::max(m_Level - 1 - ((m_Level - kMinLevel) >> 1), kMinLevel);
    if (peakSum > kGood * m_FramesPerPeriod) return m_Level;
    if (peakSum > kAudible * m_FramesPerPeriod) return std::max(m_Level + ((m_MaxLevel - m_Level) >> 2) + 1, kMinLevel);
    return std::max(m_Level, kRaiseFloor);
}

}  // namespace ilumerio
