#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace ilumerio {

/// Counts the frames that reach ports from afar, so that a mixing cycle can wait a moment for one that is due. Any
/// thread may call; its lock is a leaf.
class FrameArrivals {
public:
    void notify() {
        {
            const std::lock_guard lock(m_Mutex);
            ++m_Count;
        }
        m_Changed.notify_all();
    }

    uint64_t count() {
        const std::lock_guard lock(m_Mutex);
        return m_Count;
    }

    /// Until the count differs from `seen`, `patience` has passed or waits are refused; the count then.
    uint64_t awaitChange(uint64_t seen, std::chrono::microseconds patience) {
        std::unique_lock lock(m_Mutex);
        m_Changed.wait_for(lock, patience, [&] { return m_Count != seen || !m_WaitsAllowed; });
        return m_Count;
    }

    /// Refused, a wait under way ends and later ones return at once: the sound is stopping, and its stop would wait.
    void allowWaits(bool allowed) {
        {
            const std::lock_guard lock(m_Mutex);
            m_WaitsAllowed = allowed;
        }
        m_Changed.notify_all();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    uint64_t m_Count = 0;
    bool m_WaitsAllowed = true;
};

}  // namespace ilumerio
