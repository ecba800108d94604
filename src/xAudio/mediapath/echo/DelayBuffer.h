#pragma once

#include "xAudio/mediapath/echo/Wsola.h"

namespace ilumerio {

/// Carries mono frames from one side to another that runs in bursts of its own. It learns how long the bursts are and
/// holds no more than they need, stretching or shrinking the sound instead of cutting it. For one thread at a time.
class DelayBuffer {
public:
    DelayBuffer(int clockRate, size_t samplesPerFrame, size_t maxFrames);

    void put(SampleView frame);
    void get(Samples frame);

    size_t size() const { return m_Samples.size(); }

private:
    enum class Operation { Put, Get };

    void track(Operation operation);
    void shrink(size_t count) { m_Samples.dropBack(m_Wsola.discard(m_Samples.content(), count)); }

    const size_t m_FrameSize;
    const int m_FrameMs;
    SampleQueue m_Samples;
    Wsola m_Wsola;
    std::vector<int16_t> m_Work;

    size_t m_Target;  ///< The fill level aimed at.
    Operation m_LastOperation = Operation::Get;
    size_t m_Burst = 0;
    size_t m_LongestBurst = 0;
    int64_t m_MsUntilRecalc;
};

}  // namespace ilumerio
