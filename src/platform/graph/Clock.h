#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>

#include "platform/graph/Sample.h"

namespace ilumerio::graph {

/// The position of a playing graph, by which its sinks pace themselves. It starts held at 0. Any thread may call.
class Clock {
public:
    MediaTime Now() const;

    void Hold();
    void Resume();

    /// Moves the position, when sound or a jump in the stream says that it is wrong.
    void Set(MediaTime position);

    /// Returns when the position has reached `time`; false when it was interrupted instead.
    bool WaitUntil(MediaTime time) const;

    /// Ends every wait, present and future, until `Reset`.
    void Interrupt();

    /// Held at 0 again.
    void Reset();

private:
    MediaTime Position() const;

    mutable std::mutex m_Mutex;
    mutable std::condition_variable m_Changed;
    MediaTime m_Base{};
    std::optional<std::chrono::steady_clock::time_point> m_RunningSince;
    bool m_Interrupted = false;
};

}  // namespace ilumerio::graph
