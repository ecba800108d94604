#include "xUtil/sync/Thread.h"

#include <memory>

#include "platform/system/ThisThread.h"

namespace ilumerio {

Thread::~Thread() {
    // The lock also holds back a self-deleting thread until `Start` has finished with the object.
    const std::lock_guard lock(m_HandleMutex);
    if (m_Handle.joinable()) m_Handle.detach();
}

void Thread::Start() {
    const std::lock_guard lock(m_HandleMutex);
    m_Handle = std::thread(&Thread::StartRoutine, this);
}

void Thread::StartRoutine() {
    const std::unique_ptr<Thread> self(m_AutoDelete ? this : nullptr);
    m_Id = std::this_thread::get_id();
    Run();
}

void Thread::Join() {
    if (IsCurrentThread()) return;
    const std::lock_guard lock(m_HandleMutex);
    if (m_Handle.joinable()) m_Handle.join();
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
