#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ilumerio::test {

/// Generous, since it only runs out when a test fails.
inline constexpr std::chrono::seconds kPatience{30};

/// True as soon as `condition` holds.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds patience = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// Collects what a listener hears on other threads, for the test to take in order.
template <typename T>
class Inbox {
public:
    void Push(T item) {
        const std::lock_guard lock(m_Mutex);
        m_Items.push_back(std::move(item));
        m_Arrived.notify_all();
    }

    /// Empty when nothing comes in time.
    std::optional<T> Next(std::chrono::milliseconds patience = kPatience) {
        std::unique_lock lock(m_Mutex);
        if (!m_Arrived.wait_for(lock, patience, [this] { return !m_Items.empty(); })) return std::nullopt;
        T item = std::move(m_Items.front());
        m_Items.pop_front();
        return item;
    }

    /// Takes what has come so far, without waiting.
    std::vector<T> Drain() {
        std::vector<T> items;
        while (auto item = Next({}))
            items.push_back(std::move(*item));
        return items;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Arrived;
    std::deque<T> m_Items;
};

}  // namespace ilumerio::test
