#pragma once

#include <atomic>
#include <optional>

#include "platform/system/Futex.h"

namespace ilumerio {

/// Counts the callbacks of a stream under way, so that the stream can be cut off between two of them. The callback's
/// side takes no lock and makes no system call unless a thread has said that it waits. The waiting side sleeps: one
/// that yielded in a loop instead would keep the processor from the callback it waits for, since a real-time waiter
/// yields only to threads of its own priority or above, the stream's thread may have left real time meanwhile, and a
/// machine need not throttle real-time threads at all.
class PeriodsUnderWay {
public:
    /// On the stream's thread, around each callback.
    void Enter() { m_Word.fetch_add(1); }
    void Leave() {
        const unsigned before = m_Word.fetch_sub(1);
        if ((before & kPeriods) == 1 && before >= kWaiter) WakeAll(m_Word);
    }

    /// Returns once no callback is under way; one that starts meanwhile is waited for too. From any thread, by any
    /// number at once.
    void AwaitNone() {
        unsigned seen = m_Word.fetch_add(kWaiter) + kWaiter;
        while ((seen & kPeriods) != 0) {
            WaitWhile(m_Word, seen, std::nullopt);
            seen = m_Word.load();
        }
        m_Word.fetch_sub(kWaiter);
    }

private:
    /// The word counts the callbacks under way in its low half and the waiters in its high half, so that the last
    /// callback to leave knows in the same step whether to wake anyone.
    static constexpr unsigned kWaiter = 1U << 16;
    static constexpr unsigned kPeriods = kWaiter - 1;

    std::atomic<unsigned> m_Word = 0;
};

}  // namespace ilumerio
