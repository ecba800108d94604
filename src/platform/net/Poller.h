#pragma once

#include <chrono>
#include <span>

#include "platform/system/Clock.h"
#include "platform/system/FileDescriptor.h"

namespace ilumerio {

/// A descriptor to wait on, and what the wait found. A negative descriptor is passed over.
struct PollItem {
    int descriptor = -1;
    bool wantRead = true;
    bool wantWrite = false;

    // An error or a hang-up sets whatever was wanted, so that the next read or write reports it.
    bool readable = false;
    bool writable = false;
};

/// Where one thread sleeps until a socket is ready, its time is up, or another thread has news for it.
/// Every wait may end early, so the caller loops and looks at its own state. A wait returns false only on failure.
class Poller {
public:
    Poller();

    /// Any thread may call. Ends the wait in progress or, when there is none, the next one.
    void Wake() const;

    bool Wait(std::span<PollItem> items) const { return WaitUntil(items, Clock::time_point::max()); }
    bool Wait(std::span<PollItem> items, std::chrono::nanoseconds timeout) const;

    /// Also ends when `Clock` is advanced.
    bool WaitUntil(std::span<PollItem> items, Clock::time_point deadline) const;

    /// A wait that nothing wakes.
    static bool WaitUninterrupted(std::span<PollItem> items, std::chrono::nanoseconds timeout);

private:
    FileDescriptor m_WakeUp;
    ClockWatch m_Watch{[this] { Wake(); }};
};

}  // namespace ilumerio
