#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace ilumerio {

/// A manual-reset event: once set it releases every waiter until it is reset.
class SyncEvent {
public:
    void Set();
    void Reset();
    void Wait() const;

    /// True when the event is set; a time-out of zero polls.
    bool Wait(std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex m_Mutex;
    mutable std::condition_variable m_Changed;
    bool m_Set = false;
};

class Semaphore {
public:
    explicit Semaphore(int count = 0) : m_Count(count) {}

    void Wait();
    void Release();

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_Count;
};

/// `Clock` in whole milliseconds, times 1000.
uint64_t TickCountMicros();

void SleepMs(uint32_t milliseconds);

}  // namespace ilumerio
