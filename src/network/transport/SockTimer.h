#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

#include "network/transport/SockTimerListener.h"
#include "network/transport/TimerQueue.h"
#include "platform/net/Poller.h"
#include "xUtil/sync/Thread.h"

namespace ilumerio {

/// A socket with a thread and numbered timers: data and expiries reach one listener, one at a time, on that thread
/// (a UDP socket may lend the reading to another thread, whose data then come alongside the expiries).
/// Any thread may call. No lock is held while the listener runs, but a UDP socket's read lock around `OnReceive`.
class SockTimer : private Thread {
public:
    /// Does not wait for a call in progress: `Stop` the transport before destroying its listener.
    void SetListener(SockTimerListener* listener) { m_Listener = listener; }

    /// Returns the lowest free id. Timers fire only while the thread runs.
    /// A repeating timer that fell behind fires once for every interval missed.
    int StartTimer(std::chrono::microseconds delay, bool repeat);

    /// Harmless for an id that is not pending.
    void StopTimer(int id);
    void StopAllTimers();
    size_t TimerCount() const;

    /// Starts the thread, once: a stream connects to the host, and a UDP socket makes it the default destination.
    virtual bool Start(const std::string& host, int port) = 0;

    /// Ends the thread and waits for it, unless it is the caller.
    void Stop() override;
    using Thread::IsCurrentThread;
    using Thread::IsStopping;

    /// An empty address means any.
    virtual bool Bind(const std::string& address, int port) = 0;
    virtual bool Send(std::string_view text) = 0;

    std::string LocalAddress() const;
    uint16_t LocalPort() const;

protected:
    /// A subclass calls `Stop` in its destructor.
    explicit SockTimer(SockTimerListener* listener) : m_Listener(listener) {}

    void StartThread();
    void Run() override = 0;

    /// Fires every timer that is due.
    void RunTimers();

    /// Sleeps until the socket is ready, the next timer is due or `Wake` is called. False on failure.
    bool WaitForWork(PollItem& socket);
    void Wake() const { m_Poller.Wake(); }

    SockTimerListener* Listener() const { return m_Listener; }
    void SetLocal(std::string address, uint16_t port);
    using Thread::SetPriorityTimeCritical;

private:
    std::atomic<SockTimerListener*> m_Listener;
    std::atomic<bool> m_Started = false;
    Poller m_Poller;

    mutable std::mutex m_Mutex;
    TimerQueue m_Timers;
    Clock::time_point m_SleepsUntil = Clock::time_point::min();  ///< Only an earlier timer needs to wake the thread.
    std::string m_LocalAddress;
    uint16_t m_LocalPort = 0;
};

}  // namespace ilumerio
