#include "xUtil/sync/FifoThread.h"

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

bool FifoThread::Post(std::unique_ptr<EngineEvent> event, bool urgent) {
    std::unique_lock lock(m_QueueMutex);
    if (IsStopping() || !event) return false;
    if (urgent) {
        m_Queue.push_front(std::move(event));
    } else {
        m_Queue.push_back(std::move(event));
    }
    lock.unlock();
    m_Wake.notify_one();
    return true;
}

void FifoThread::Stop() {
    const std::lock_guard lock(m_QueueMutex);
    Thread::Stop();
    m_Wake.notify_one();
}

std::unique_ptr<EngineEvent> FifoThread::Pop() {
    std::unique_lock lock(m_QueueMutex);
    m_Wake.wait(lock, [this] { return IsStopping() || !m_Queue.empty(); });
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
