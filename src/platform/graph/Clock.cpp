/*
 * Keeps a position as a base plus the steady-clock time since it was set running, and lets threads
 * sleep until it reaches a given time. One mutex guards all the state. Moving, resuming or
 * interrupting wakes the sleepers, which then work out the position anew.
 */
#include "platform/graph/Clock.h"

#include <algorithm>

namespace ilumerio::graph {

MediaTime Clock::Position() const {
    if (!m_RunningSince) return m_Base;
    return m_Base + std::chrono::duration_cast<MediaTime>(std::chrono::steady_clock::now() - *m_RunningSince);
}

MediaTime Clock::Now() const {
    const std::lock_guard lock(m_Mutex);
    return Position();
}

void Clock::Set(MediaTime position) {
    const std::lock_guard lock(m_Mutex);
    // Only the base moves, so a running clock keeps its start: with base 2 s and 3 s run, setting
    // 10 s adds 5 s.
    m_Base += position - Position();
    m_Changed.notify_all();
}

void Clock::Hold() {
    const std::lock_guard lock(m_Mutex);
    // The time run so far must go into the base before the start is dropped, or it would be lost.
    m_Base = Position();
    m_RunningSince.reset();
}

void Clock::Resume() {
    const std::lock_guard lock(m_Mutex);
    if (!m_RunningSince) m_RunningSince = std::chrono::steady_clock::now();
    m_Changed.notify_all();
}

bool Clock::WaitUntil(MediaTime time) const {
    // A file may hold any time stamp, and a wait in nanoseconds would overflow.
    constexpr MediaTime kLongestWait = std::chrono::hours(1);

    std::unique_lock lock(m_Mutex);
    while (!m_Interrupted) {
        const MediaTime now = Position();
        if (now >= time) return true;
        m_Changed.wait_for(lock, m_RunningSince ? std::min(time - now, kLongestWait) : kLongestWait);
    }
    return false;
}

void Clock::Interrupt() {
    const std::lock_guard lock(m_Mutex);
    m_Interrupted = true;
    m_Changed.notify_all();
}

void Clock::Reset() {
    const std::lock_guard lock(m_Mutex);
    m_Base = {};
    m_RunningSince.reset();
    m_Interrupted = false;
}

}  // namespace ilumerio::graph
