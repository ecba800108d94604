#pragma once

#include <optional>
#include <vector>

#include "platform/system/Clock.h"

namespace ilumerio {

/// Numbered timers in the order in which they fall due; equal ones in the order of their starts. Not locked.
class TimerQueue {
public:
    /// Tells a timer from a later one that reuses its id.
    struct Expiry {
        int id;
        uint64_t serial;
    };

    /// Returns the lowest free id.
    int Start(Clock::time_point due, std::optional<Clock::duration> repeatEvery);
    void Stop(int id);
    void Clear();

    size_t Count() const { return m_Heap.size(); }

    /// `Clock::time_point::max()` without timers.
    Clock::time_point NextDue() const;

    /// The first timer that is due. It stays pending, and keeps its id, until `Finish`.
    std::optional<Expiry> FirstDue(Clock::time_point now) const;

    /// Re-arms a repeating timer and removes any other. Does nothing when the timer was stopped meanwhile.
    void Finish(Expiry expiry);

private:
    struct Entry {
        Clock::time_point due;
        uint64_t serial;
        int id;

        bool operator<(const Entry& other) const { return due != other.due ? due < other.due : serial < other.serial; }
    };
    struct Timer {
        std::optional<size_t> position;  ///< In the heap; empty while the id is free.
        std::optional<Clock::duration> repeatEvery;
    };

    const Entry* Find(int id) const;
    int TakeFreeId();

    /// Puts `entry` into the hole at `position`, or as far above or below it as the order demands.
    void Settle(Entry entry, size_t position);
    void Place(const Entry& entry, size_t position);

    std::vector<Entry> m_Heap;    ///< The earliest first.
    std::vector<Timer> m_Timers;  ///< By id.
    std::vector<int> m_FreeIds;   ///< A heap, the lowest first.
    uint64_t m_NextSerial = 0;
};

}  // namespace ilumerio
