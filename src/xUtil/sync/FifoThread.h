#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "xUtil/EngineEvent.h"
#include "xUtil/sync/CriticalSection.h"
#include "xUtil/sync/Thread.h"

namespace ilumerio {

class FifoHandler {
public:
    virtual ~FifoHandler() = default;

    /// Runs on the queue's thread. An exception ends that thread.
    virtual void HandleEvent(std::unique_ptr<EngineEvent> event) = 0;
};

/// A thread that hands queued events, one at a time, to one handler. Any thread may post.
/// Lock order: the handler lock, then the queue lock.
class FifoThread final : public Thread {
public:
    /// Waits for the event in progress; the events still queued are freed unhandled.
    ~FifoThread() override;

    /// Before `Start`.
    void SetName(std::string name) { m_Name = std::move(name); }

    /// What the thread does while the queue is empty, in place of sleeping until a post: `wait` may return at any time,
    /// and returns soon after `wake`, which posts from other threads and `Stop` call. What `wait` posts itself is
    /// handled once it returns. Before `Start` and before any thread may post.
    void SetIdleWait(std::function<void()> wait, std::function<void()> wake);

    /// Waits for the event in progress, unless the handler itself calls. Without a handler events are dropped.
    void SetHandler(FifoHandler* handler);

    /// An urgent event goes in front of all others, earlier urgent ones included. False once the queue is stopping.
    bool Post(std::unique_ptr<EngineEvent> event, bool urgent = false);

    void Stop() override;

private:
    void Run() override;

    /// Waits for an event; null once the queue is stopping.
    std::unique_ptr<EngineEvent> Pop();

    std::string m_Name = "FIFO";
    CriticalSection m_HandlerLock;
    FifoHandler* m_Handler = nullptr;
    std::mutex m_QueueMutex;
    std::condition_variable m_Wake;
    std::deque<std::unique_ptr<EngineEvent>> m_Queue;
    std::function<void()> m_IdleWait;
    std::function<void()> m_WakeIdle;
    bool m_Idle = false;  ///< In `m_IdleWait`, and not woken yet.
};

}  // namespace ilumerio
