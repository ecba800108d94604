#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/system/Clock.h"

namespace ilumerio {

/// The process's timer thread. Tasks run on it one at a time, in deadline order, with no lock held.
/// Any thread may call, a task included.
class TimerService {
public:
    using Id = std::pair<Clock::time_point, uint64_t>;

    static TimerService& Instance();

    Id Start(Clock::time_point deadline, std::function<void()> task);

    /// Does not wait for a task that is already running.
    void Kill(Id id);

    bool IsTimerThread() const { return std::this_thread::get_id() == m_Thread.get_id(); }

private:
    TimerService();
    ~TimerService();
    void Run();
    void Wake();

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::map<Id, std::function<void()>> m_Tasks;
    uint64_t m_Sequence = 0;
    bool m_Stopping = false;
    ClockWatch m_Watch{[this] { Wake(); }};
    std::thread m_Thread;
};

}  // namespace ilumerio
