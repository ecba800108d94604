/*
 * Runs tasks on one thread, each once its deadline has come. Start and Kill change the shared map
 * under one mutex, and Run sleeps until the earliest deadline or a signal, then looks at the map
 * afresh. Stopping drops the tasks still waiting.
 */
#include "platform/system/TimerService.h"

#include "platform/system/ThisThread.h"

namespace ilumerio {

TimerService& TimerService::Instance() {
    static TimerService service;
    return service;
}

TimerService::TimerService() : m_Thread([this] { Run(); }) {}

TimerService::~TimerService() {
    {
        const std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    m_Changed.notify_one();
    m_Thread.join();
}

TimerService::Id TimerService::Start(Clock::time_point deadline, std::function<void()> task) {
    const std::lock_guard lock(m_Mutex);
    // The sequence number keeps two tasks with the same deadline apart, in the order they were
    // started.
    const Id id{deadline, ++m_Sequence};
    m_Tasks.emplace(id, std::move(task));
    m_Changed.notify_one();
    return id;
}

void TimerService::Kill(Id id) {
    const std::lock_guard lock(m_Mutex);
    m_Tasks.erase(id);
}

void TimerService::Wake() {
    const std::lock_guard lock(m_Mutex);
    m_Changed.notify_one();
}

void TimerService::Run() {
    SetThisThreadName("Timers");
    std::unique_lock lock(m_Mutex);
    while (!m_Stopping) {
        if (m_Tasks.empty()) {
            m_Changed.wait(lock);
        } else if (const auto left = m_Tasks.begin()->first.first - Clock::now(); left > Clock::duration::zero()) {
            m_Changed.wait_for(lock, left);
        } else {
            auto due = m_Tasks.extract(m_Tasks.begin());
            lock.unlock();
            due.mapped()();
            // Destroyed while unlocked, as what the task captured may call Start or Kill when it
            // goes.
            due = {};
            lock.lock();
        }
    }
}

}  // namespace ilumerio
