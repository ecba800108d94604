#include "xAudio/mediapath/rtp/SeqTracker.h"

namespace ilumerio {
namespace {

constexpr uint32_t kCycle = 0x10000;
constexpr uint16_t kMaxDropout = 3000;
constexpr uint16_t kMaxMisorder = 100;

}  // namespace

SeqTracker::Result SeqTracker::update(uint16_t sequence) {
    const auto delta = static_cast<uint16_t>(sequence - m_Highest);
    if (m_Probation > 0) {
        const bool inOrder = delta == 1;
        m_Probation = inOrder ? m_Probation - 1 : 1;
        m_Highest = sequence;
        return {.bad = !inOrder, .step = inOrder};
    }
    if (delta < kMaxDropout) {
        if (sequence < m_Highest) m_Cycles += kCycle;
        m_Highest = sequence;
        return {.step = delta};
    }
    if (delta > kCycle - kMaxMisorder) return {};
    if (sequence == m_BadSequence) {
        *this = SeqTracker(sequence);
        m_Highest = sequence;
        m_Probation = 0;
        return {.restarted = true, .step = 1};
    }
    m_BadSequence = static_cast<uint16_t>(sequence + 1);
    return {.bad = true};
}

}  // namespace ilumerio
