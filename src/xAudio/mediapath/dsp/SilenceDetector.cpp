/*
 * Turns each frame's level into a loudness, compares it with a threshold, and changes between talk
 * and silence after enough frames in a row disagree with the current state. Meanwhile a tally of
 * loud and quiet frames builds up, from which an adaptive threshold is moved now and then. The
 * state persists between calls, so frames must come from one stream in order.
 */
#include "xAudio/mediapath/dsp/SilenceDetector.h"

#include <cstdlib>

#include "xAudio/mediapath/dsp/G711.h"

namespace ilumerio {
namespace {

constexpr int kDefaultMinSilenceMs = 500;
constexpr int kDefaultRecalcMs = 2000;

}  // namespace

SilenceDetector::SilenceDetector(int clockRate, size_t samplesPerFrame)
    : m_FrameMs(MillisecondsOf(samplesPerFrame, clockRate)) {
    setParams(kDefaultMinSilenceMs, m_FrameMs, kDefaultRecalcMs);
}

void SilenceDetector::setAdaptive(int threshold) {
    m_Threshold = threshold;
    m_Adaptive = true;
    m_InTalk = true;
}

void SilenceDetector::setFixed(int threshold) {
    m_Threshold = threshold;
    m_Adaptive = false;
}

void SilenceDetector::setParams(int minSilenceMs, int minSignalMs, int recalcMs) {
    // Frames must last at least a millisecond, being the divisor. With 20 ms frames the defaults
    // give counts of 25, 1 and 100.
    m_MinSilenceCount = minSilenceMs / m_FrameMs;
    m_MinSignalCount = minSignalMs / m_FrameMs;
    m_RecalcCount = recalcMs / m_FrameMs;
}

uint32_t SilenceDetector::averageLevel(SampleView samples) {
    uint32_t sum = 0;
    for (const int16_t sample : samples)
        sum += static_cast<uint32_t>(std::abs(sample));
    return samples.empty() ? 0 : sum / static_cast<uint32_t>(samples.size());
}

bool SilenceDetector::apply(uint32_t level) {
    const auto loudness = static_cast<int>(g711::LogLevel(level));
    const bool signal = loudness > m_Threshold;

    if (signal == m_InTalk) {
        // One agreeing frame starts the count over, so short gaps between words do not add up.
        m_TransitionCount = 0;
    } else if (++m_TransitionCount > (m_InTalk ? m_MinSilenceCount : m_MinSignalCount)) {
        // The count must be exceeded: with 25, the 26th quiet frame in a row ends the burst.
        m_InTalk = !m_InTalk;
        m_TransitionCount = 0;
        m_Tally = {};
    }

    if (signal) {
        m_Tally.weakestSignal = std::min(m_Tally.weakestSignal, loudness);
        ++m_Tally.signalCount;
    } else {
        m_Tally.loudestSilence = std::max(m_Tally.loudestSilence, loudness);
        ++m_Tally.silenceCount;
    }
    if (m_Tally.signalCount + m_Tally.silenceCount > m_RecalcCount) {
        if (m_Adaptive) adaptThreshold();
        // A fixed threshold needs the clearing too, or the counts would grow without end.
        m_Tally = {};
    }
    return !m_InTalk;
}

/// Nobody talks all the time: a signal that never stops is noise, and the threshold moves up toward it.
void SilenceDetector::adaptThreshold() {
    const int percent = m_Tally.signalCount * 100 / (m_Tally.signalCount + m_Tally.silenceCount);
    if (percent > 95) {
        // About halfway to the weakest signal: from 4 with a weakest of 20, the threshold becomes
        // 13.
        m_Threshold += (m_Tally.weakestSignal - m_Threshold + 2) / 2;
    } else if (percent < 5) {
        // Repeated, this settles 2 or 3 above the loudest silence: with 4, it stays at 6 or 7.
        m_Threshold = (m_Threshold + m_Tally.loudestSilence + 3) / 2;
    } else if (percent > 80) {
        ++m_Threshold;
    } else if (percent < 10) {
        m_Threshold = std::max(m_Threshold - 1, 0);
    }
}

}  // namespace ilumerio
