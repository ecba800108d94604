/*
 * Queues frames between a writer and a reader that take turns in bursts. Each change from one to
 * the other closes a burst, and the longest burst of a period sets the fill level aimed at. Too
 * much sound is shrunk and too little is stretched through the Wsola object, with plain dropping
 * and silence as the fallbacks.
 */
#include "xAudio/mediapath/echo/DelayBuffer.h"

namespace ilumerio {
namespace {

constexpr int kRecalcMs = 2000;

}  // namespace

DelayBuffer::DelayBuffer(int clockRate, size_t samplesPerFrame, size_t maxFrames)
    : m_FrameSize(samplesPerFrame),
      m_FrameMs(MillisecondsOf(samplesPerFrame, clockRate)),
      m_Samples(samplesPerFrame * maxFrames),
      m_Wsola(clockRate, samplesPerFrame),
      m_Work(samplesPerFrame),
      m_Target(samplesPerFrame * maxFrames / 2),
      m_MsUntilRecalc(kRecalcMs) {}

void DelayBuffer::put(SampleView frame) {
    track(Operation::Put);
    std::ranges::copy(frame, m_Work.begin());
    m_Wsola.save(m_Work);
    if (m_Samples.room() < m_FrameSize) shrink(m_FrameSize - m_Samples.room());
    // When shrinking freed too little, the oldest samples go, so that the append below always
    // fits.
    if (m_Samples.room() < m_FrameSize) m_Samples.dropFront(m_FrameSize - m_Samples.room());
    m_Samples.append(m_Work);
}

void DelayBuffer::get(Samples frame) {
    track(Operation::Get);
    if (m_Samples.size() < m_FrameSize) {
        if (m_Wsola.generate(m_Work) && m_Samples.room() >= m_FrameSize) {
            m_Samples.append(m_Work);
        } else {
            // Silence fills just the missing part, so what was queued still plays first.
            m_Samples.appendSilence(m_FrameSize - m_Samples.size());
        }
    }
    m_Samples.take(frame);
}

void DelayBuffer::track(Operation operation) {
    if (operation == m_LastOperation) {
        ++m_Burst;
        return;
    }
    m_LongestBurst = std::max(m_LongestBurst, m_Burst);
    // Halved because a burst of puts and its burst of gets cover the same stretch of sound.
    m_MsUntilRecalc -= static_cast<int64_t>(m_Burst) * m_FrameMs / 2;
    m_LastOperation = operation;
    m_Burst = 1;

    if (m_MsUntilRecalc <= 0) {
        // Quick to grow and slow to shrink.
        const size_t needed = m_FrameSize * m_LongestBurst;
        // With 160-sample frames and bursts of 4, a target of 160 rises to 520 at once; back at
        // bursts of 1, 640 falls merely to 520.
        m_Target = m_Target < needed ? (m_Target + 3 * needed) / 4 : (needed + 3 * m_Target) / 4;
        m_LongestBurst = 0;
        m_MsUntilRecalc = kRecalcMs;
    }
    // Reached just on the first put after a get, so a burst is trimmed once, by half a frame.
    if (operation == Operation::Put && m_Samples.size() > m_FrameSize + m_Target) shrink(m_FrameSize / 2);
}

}  // namespace ilumerio
