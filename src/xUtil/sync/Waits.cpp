#include "xUtil/sync/Waits.h"

#include <thread>

#include "platform/system/Clock.h"

namespace ilumerio {

void SyncEvent::Set() {
    // Notifying under the lock lets a waiter destroy the event as soon as it wakes.
    const std::lock_guard lock(m_Mutex);
    m_Set = true;
    m_Changed.notify_all();
}

void SyncEvent::Reset() {
    const std::lock_guard lock(m_Mutex);
    m_Set = false;
}

void SyncEvent::Wait() const {
    std::unique_lock lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Set; });
}

bool SyncEvent::Wait(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_Mutex);
    return m_Changed.wait_for(lock, timeout, [this] { return m_Set; });
}

void Semaphore::Wait() {
    std::unique_lock lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Count > 0; });
    --m_Count;
}

void Semaphore::Release() {
    const std::lock_guard lock(m_Mutex);
    ++m_Count;
    m_Changed.notify_one();
}

uint64_t TickCountMicros() {
    const auto now = std::chrono::floor<std::chrono::milliseconds>(Clock::now().time_since_epoch());
    return static_cast<uint64_t>(now.count()) * 1000;
}

void SleepMs(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace ilumerio
