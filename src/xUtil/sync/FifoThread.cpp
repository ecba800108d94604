#include "xUtil/sync/FifoThread.h"

#include <utility>

#include "platform/system/ThisThread.h"
#include "xUtil/Log.h"

namespace ilumerio {

FifoThread::~FifoThread() {
    Stop();
    Join();
}

void FifoThread::SetHandler(FifoHandler* handler) {
    const AutoLock lock(m_HandlerLock);
    m_Handler = handler;
}

void FifoThread::SetIdleWait(std::function<void()> wait, std::function<void()> wake) {
    m_IdleWait = std::move(wait);
    m_WakeIdle = std::move(wake);
}

bool FifoThread::Post(std::unique_ptr<EngineEvent> event, bool urgent) {
    std::unique_lock lock(m_QueueMutex);
    if (IsStopping() || !event) return false;
    if (urgent) {
        m_Queue.push_front(std::move(event));
    } else {
        m_Queue.push_back(std::move(event));
    }
    // The thread itself looks at the queue before it waits again.
    const bool wakeIdle = std::exchange(m_Idle, false) && !IsCurrentThread();
    lock.unlock();
    if (!m_IdleWait) {
        m_Wake.notify_one();
    } else if (wakeIdle) {
        m_WakeIdle();
    }
    return true;
}

void FifoThread::Stop() {
    const std::lock_guard lock(m_QueueMutex);
    Thread::Stop();
    m_Wake.notify_one();
    if (m_WakeIdle) m_WakeIdle();
}

std::unique_ptr<EngineEvent> FifoThread::Pop() {
    std::unique_lock lock(m_QueueMutex);
    while (!IsStopping() && m_Queue.empty()) {
        if (!m_IdleWait) {
            m_Wake.wait(lock);
            continue;
        }
        m_Idle = true;
        lock.unlock();
        m_IdleWait();
        lock.lock();
        m_Idle = false;
    }
    if (IsStopping()) return nullptr;
    auto event = std::move(m_Queue.front());
    m_Queue.pop_front();
    return event;
}

void FifoThread::Run() {
    SetThisThreadName(m_Name);
    try {
        while (auto event = Pop()) {
            const AutoLock lock(m_HandlerLock);
            if (m_Handler) m_Handler->HandleEvent(std::move(event));
        }
    } catch (const std::exception& error) {
        Log(LogModule::Engine, "FifoThread::Run -- %s ended by an exception: %s", m_Name, error.what());
    } catch (...) {
        Log(LogModule::Engine, "FifoThread::Run -- %s ended by an exception", m_Name);
    }
    Stop();
}

}  // namespace ilumerio
