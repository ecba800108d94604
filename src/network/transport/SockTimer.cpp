#include "network/transport/SockTimer.h"

#include <algorithm>

namespace ilumerio {
namespace {

/// A timer that repeated in no time would never let the thread go on.
constexpr Clock::duration kShortestInterval = std::chrono::milliseconds(1);

}  // namespace

int SockTimer::StartTimer(std::chrono::microseconds delay, bool repeat) {
    const Clock::time_point due = Clock::now() + delay;
    const Clock::duration interval = std::max<Clock::duration>(delay, kShortestInterval);
    const std::lock_guard lock(m_Mutex);
    if (due < m_SleepsUntil) {
        m_SleepsUntil = Clock::time_point::min();
        Wake();
    }
    return m_Timers.Start(due, repeat ? std::optional(interval) : std::nullopt);
}

void SockTimer::StopTimer(int id) {
    const std::lock_guard lock(m_Mutex);
    m_Timers.Stop(id);
}

void SockTimer::StopAllTimers() {
    const std::lock_guard lock(m_Mutex);
    m_Timers.Clear();
}

size_t SockTimer::TimerCount() const {
    const std::lock_guard lock(m_Mutex);
    return m_Timers.Count();
}

void SockTimer::StartThread() {
    if (!m_Started.exchange(true)) Thread::Start();
}

void SockTimer::Stop() {
    Thread::Stop();
    Wake();
    Join();
}

void SockTimer::RunTimers() {
    const Clock::time_point now = Clock::now();
    std::unique_lock lock(m_Mutex);
    m_SleepsUntil = Clock::time_point::min();
    while (const auto expiry = m_Timers.FirstDue(now)) {
        if (IsStopping()) return;
        lock.unlock();
        if (SockTimerListener* const listener = Listener()) listener->OnTimer(expiry->id);
        lock.lock();
        m_Timers.Finish(*expiry);
    }
}

bool SockTimer::WaitForWork(PollItem& socket) {
    std::unique_lock lock(m_Mutex);
    const Clock::time_point deadline = m_SleepsUntil = m_Timers.NextDue();
    lock.unlock();
    return IsStopping() || m_Poller.WaitUntil({&socket, 1}, deadline);
}

std::string SockTimer::LocalAddress() const {
    const std::lock_guard lock(m_Mutex);
    return m_LocalAddress;
}

uint16_t SockTimer::LocalPort() const {
    const std::lock_guard lock(m_Mutex);
    return m_LocalPort;
}

void SockTimer::SetLocal(std::string address, uint16_t port) {
    const std::lock_guard lock(m_Mutex);
    m_LocalAddress = std::move(address);
    m_LocalPort = port;
}

}  // namespace ilumerio
