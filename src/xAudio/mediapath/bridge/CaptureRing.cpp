#include "xAudio/mediapath/bridge/CaptureRing.h"

namespace ilumerio {

CaptureRing::CaptureRing(size_t samplesPerFrame) : m_FrameSize(samplesPerFrame), m_Samples(kFrames * samplesPerFrame) {}

void CaptureRing::setOpen(bool open) {
    const std::lock_guard lock(m_Mutex);
    if (open == m_Open) return;
    m_Open = open;
    m_Started = false;
    m_Write = m_Read = 0;
    std::ranges::fill(m_Samples, 0);
}

void CaptureRing::put(SampleView frame) {
    const std::lock_guard lock(m_Mutex);
    if (!m_Open) return;
    std::ranges::copy(frame.first(m_FrameSize), entry(m_Write).begin());
    m_Write = (m_Write + 1) % kFrames;
    m_Started = true;
}

void CaptureRing::take(Samples frame) {
    const std::lock_guard lock(m_Mutex);
    if (!m_Started) {
        std::ranges::fill(frame, 0);
        return;
    }
    if (m_Read == m_Write) m_Read = (m_Write + kFrames / 2) % kFrames;
    std::ranges::copy(entry(m_Read), frame.begin());
    std::ranges::fill(entry(m_Read), 0);
    m_Read = (m_Read + 1) % kFrames;
}

}  // namespace ilumerio
