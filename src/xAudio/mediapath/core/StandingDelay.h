#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace ilumerio {

/// Watches a queue that its reader takes one frame from each turn. A frame held beyond the `kept` ones at every turn
/// for a second is delay that the writer's pace no longer needs: one late frame leaves it behind, and kept for longer
/// it becomes the call's delay for most of the time whenever frames come near the reader's turns.
class StandingDelay {
public:
    explicit StandingDelay(size_t kept) : m_Kept(kept) {}

    /// Called at each turn with the frames held; how many of the oldest to drop, which is 0 but at a watch's end.
    size_t Surplus(size_t held) {
        m_LeastHeld = std::min(m_LeastHeld, held);
        if (++m_Turns < kTurnsToWatch) return 0;
        const size_t surplus = m_LeastHeld > m_Kept ? m_LeastHeld - m_Kept : 0;
        Restart();
        return surplus;
    }

    void Restart() {
        m_Turns = 0;
        m_LeastHeld = SIZE_MAX;
    }

private:
    static constexpr size_t kTurnsToWatch = 50;  ///< One second of 20 ms frames.

    const size_t m_Kept;
    size_t m_Turns = 0;
    size_t m_LeastHeld = SIZE_MAX;
};

}  // namespace ilumerio
