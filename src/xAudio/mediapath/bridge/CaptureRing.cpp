/*
 * Keeps frames in a fixed ring: `m_Read` is the entry of the oldest, `m_Held` counts on from it,
 * and `drop` moves both to let go of the oldest.
 */
#include "xAudio/mediapath/bridge/CaptureRing.h"

#include <algorithm>

namespace ilumerio {

CaptureRing::CaptureRing(size_t samplesPerFrame) : m_FrameSize(samplesPerFrame), m_Samples(kFrames * samplesPerFrame) {}

void CaptureRing::setOpen(bool open) {
    const std::lock_guard lock(m_Mutex);
    if (open == m_Open) return;
    m_Open = open;
    m_Read = m_Held = 0;
    m_Standing.Restart();
}

void CaptureRing::put(SampleView frame) {
    const std::lock_guard lock(m_Mutex);
    if (!m_Open) return;
    if (m_Held == kFrames) drop(1);
    // With `m_Read` at 22 and 3 held, the frame goes to entry 25 % 24 = 1.
    std::ranges::copy(frame.first(m_FrameSize), entry((m_Read + m_Held) % kFrames).begin());
    ++m_Held;
}

void CaptureRing::take(Samples frame) {
    const std::lock_guard lock(m_Mutex);
    drop(m_Standing.Surplus(m_Held));
    // With 6 still held, 5 go and the newest is taken.
    if (m_Held > kMostHeld) drop(m_Held - 1);
    if (m_Held == 0) {
        std::ranges::fill(frame, 0);
        return;
    }
    std::ranges::copy(entry(m_Read), frame.begin());
    drop(1);
}

void CaptureRing::drop(size_t frames) {
    m_Read = (m_Read + frames) % kFrames;
    m_Held -= frames;
}

}  // namespace ilumerio
