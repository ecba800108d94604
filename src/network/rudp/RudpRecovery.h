#pragma once

#include <cstdint>

namespace ilumerio {

/// Finds a lost segment before its timer does. The peer acknowledges every second segment it gets, so while the
/// segments after a lost one arrive, it repeats the position of the gap; and once the gap is repaired, an
/// acknowledgement that still falls short of what was in flight then names the next gap. Without this, every loss
/// waits for a timer of at least 40 ms, while everything behind it waits in the peer's window.
class RudpRecovery {
public:
    /// An acknowledgement that repeats the last one while segments are in flight, `sentEnd` being the end of them.
    /// True when the segment at the acknowledged position is to be sent again now: a repair begins.
    bool OnRepeatedAck(int64_t sentEnd) {
        if (Repairing() || ++m_Repeats < kRepeatsForLoss) return false;
        m_RepairEnd = sentEnd;
        return true;
    }

    /// An acknowledgement that moved forward to `position`. True when a repair goes on and the segment at
    /// `position` is to be sent again now.
    bool OnNewAck(int64_t position) {
        m_Repeats = 0;
        if (position < m_RepairEnd) return true;
        m_RepairEnd = kNone;
        return false;
    }

    bool Repairing() const { return m_RepairEnd != kNone; }

private:
    static constexpr int64_t kNone = -1;
    /// Two would do on a path that keeps the order; the third allows for one that swaps a few datagrams.
    static constexpr int kRepeatsForLoss = 3;

    int m_Repeats = 0;
    int64_t m_RepairEnd = kNone;  ///< While repairing: what was in flight when the first loss was found.
};

}  // namespace ilumerio
