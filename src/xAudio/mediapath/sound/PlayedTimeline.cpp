#include "xAudio/mediapath/sound/PlayedTimeline.h"

#include <cmath>

namespace ilumerio {
namespace {

/// Long enough for any lag and a late speaker.
constexpr size_t kFramesHeld = 32;

}  // namespace

PlayedTimeline::PlayedTimeline(int clockRate, size_t samplesPerFrame, size_t lag)
    : m_ClockRate(clockRate), m_Lag(lag), m_Ring(samplesPerFrame * kFramesHeld) {}

int64_t PlayedTimeline::Position::follow(double time, size_t count, int clockRate) {
    const auto frame = static_cast<int64_t>(count);
    // A system that tells no times leaves the counts alone. Times that stray by less than most of a frame are
    // jitter, and the slow wander of a stream's own latency, which a duplex stream's pairing does not follow either;
    // more is a jump of the stream itself: a lost period, a restart.
    if (const int64_t told = std::llround(time * clockRate);
        time > 0 && (!m_Known || std::abs(told - m_Next) >= 3 * frame / 4)) {
        m_Next = told;
        m_Known = true;
    }
    const int64_t position = m_Next;
    m_Next += frame;
    return position;
}

void PlayedTimeline::played(SampleView frame, double capturedAt) {
    const std::lock_guard lock(m_Mutex);
    const int64_t start = m_Played.follow(capturedAt, frame.size(), m_ClockRate);
    const auto held = static_cast<int64_t>(m_Ring.size());
    const int64_t end = start + static_cast<int64_t>(frame.size());
    if (start - m_End >= held || end < m_Begin) {
        m_Begin = start;  // Far ahead, or back before what is held: that no longer lines up.
        m_End = start;
    }
    for (int64_t position = m_End; position < start; ++position)
        at(position) = 0;  // Nothing was played there.
    for (size_t i = 0; i < frame.size(); ++i)
        at(start + static_cast<int64_t>(i)) = frame[i];
    m_Begin = std::min(m_Begin, start);
    m_End = std::max(m_End, end);
    m_Begin = std::max(m_Begin, m_End - held);
}

void PlayedTimeline::reference(Samples frame, double capturedAt) {
    const std::lock_guard lock(m_Mutex);
    const int64_t start = m_Captured.follow(capturedAt, frame.size(), m_ClockRate) - static_cast<int64_t>(m_Lag);
    for (size_t i = 0; i < frame.size(); ++i) {
        const int64_t position = start + static_cast<int64_t>(i);
        frame[i] = position >= m_Begin && position < m_End ? at(position) : int16_t{0};
    }
}

}  // namespace ilumerio
