#pragma once

#include <limits>

#include "xAudio/mediapath/core/Samples.h"

namespace ilumerio {

/// Tells speech from silence by each frame's level on the µ-law scale. A new one is adaptive and in a talk burst.
class SilenceDetector {
public:
    static constexpr int kDefaultThreshold = 4;

    SilenceDetector(int clockRate, size_t samplesPerFrame);

    void setAdaptive(int threshold = kDefaultThreshold);
    void setFixed(int threshold = kDefaultThreshold);

    /// How long silence must last to end a talk burst, and signal to begin one; how often the threshold adapts.
    void setParams(int minSilenceMs, int minSignalMs, int recalcMs);

    /// The mean magnitude.
    static uint32_t averageLevel(SampleView samples);

    // True for silence.
    bool apply(uint32_t level);
    bool detect(SampleView samples) { return apply(averageLevel(samples)); }

    int threshold() const { return m_Threshold; }

private:
    /// The frames since the last change of state or threshold.
    struct Tally {
        int signalCount = 0;
        int silenceCount = 0;
        int weakestSignal = std::numeric_limits<int>::max();
        int loudestSilence = 0;
    };

    void adaptThreshold();

    const int m_FrameMs;
    bool m_Adaptive = true;
    int m_Threshold = kDefaultThreshold;
    int m_MinSilenceCount = 0;
    int m_MinSignalCount = 0;
    int m_RecalcCount = 0;
    bool m_InTalk = true;
    int m_TransitionCount = 0;
    Tally m_Tally;
};

}  // namespace ilumerio
