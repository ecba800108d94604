#include "xUtil/sync/Thread.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

#include "platform/system/ThisThread.h"

namespace ilumerio {
namespace {

/// Threads whose worker has ended, each waiting a while for another.
class SpareThreads {
public:
    static SpareThreads& Instance() {
        // Never destroyed: a spare thread may still wait on it while the process exits.
        static SpareThreads& instance = *new SpareThreads;
        return instance;
    }

    /// Runs `work`, then `ended` once the thread is spare again.
    void Run(std::function<void()> work, std::function<void()> ended) {
        const std::lock_guard lock(m_Mutex);
        m_Jobs.push_back({std::move(work), std::move(ended)});
        if (m_Idle >= m_Jobs.size()) {
            m_Arrived.notify_one();
        } else {
            std::thread([this] { Serve(); }).detach();
        }
    }

private:
    static constexpr std::chrono::seconds kKept{10};

    struct Job {
        std::function<void()> work;
        std::function<void()> ended;
    };

    void Serve() {
        std::unique_lock lock(m_Mutex);
        while (!m_Jobs.empty()) {
            const Job job = std::move(m_Jobs.front());
            m_Jobs.pop_front();
            lock.unlock();
            job.work();
            lock.lock();
            // Spare before `ended`, so that a worker started once this one is joined finds it. `ended` takes the
            // worker's lock, and so runs without this one.
            ++m_Idle;
            lock.unlock();
            job.ended();
            lock.lock();
            m_Arrived.wait_for(lock, kKept, [this] { return !m_Jobs.empty(); });
            --m_Idle;
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Arrived;
    std::deque<Job> m_Jobs;
    size_t m_Idle = 0;
};

}  // namespace

Thread::~Thread() {
    // The lock also holds back a self-deleting thread until `Start` has finished with the object.
    const std::lock_guard lock(m_HandleMutex);
    if (m_Handle.joinable()) m_Handle.detach();
}

void Thread::Start() {
    if (m_Kind == Kind::Spare) return StartSpare();
    const std::lock_guard lock(m_HandleMutex);
    m_Handle = std::thread(&Thread::StartRoutine, this);
}

void Thread::StartSpare() {
    {
        const std::lock_guard lock(m_HandleMutex);
        m_Running = true;
    }
    SpareThreads::Instance().Run([this] { StartRoutine(); }, [this] { EndSpare(); });
}

void Thread::EndSpare() {
    // The thread goes on to other workers, and the object may be gone once the lock is released.
    const std::lock_guard lock(m_HandleMutex);
    m_Id = std::thread::id();
    m_Running = false;
    m_Ended.notify_all();
}

void Thread::StartRoutine() {
    const std::unique_ptr<Thread> self(m_AutoDelete ? this : nullptr);
    m_Id = std::this_thread::get_id();
    Run();
}

void Thread::Join() {
    if (IsCurrentThread()) return;
    std::unique_lock lock(m_HandleMutex);
    if (m_Handle.joinable()) m_Handle.join();
    m_Ended.wait(lock, [this] { return !m_Running; });
    m_Id = std::thread::id();
}

void Thread::SetPriorityNormal() {
    SetThisThreadPriority(ThreadPriority::Normal);
}

void Thread::SetPriorityHighest() {
    SetThisThreadPriority(ThreadPriority::Highest);
}

void Thread::SetPriorityTimeCritical() {
    SetThisThreadPriority(ThreadPriority::TimeCritical);
}

}  // namespace ilumerio
