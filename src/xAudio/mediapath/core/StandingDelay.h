#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace ilumerio {

/// Watches a queue that its reader takes one frame from each turn. A frame held beyond the `kept` ones at every turn
/// for a second is delay that the writer's pace no longer needs: one late frame leaves it behind, and kept for longer
/// it becomes the call's delay for most of the time whenever frames come near the reader's turns.
///
/// Such a surplus goes at once. Held for its reader, all frames of it but one go, since a burst leaves several, and the
/// last one stands: the reader lets it go where it is not missed, in a pause of the far end's, and only when that has
/// not come for `kWindowsToStand` seconds does it go here too, whatever it holds.
class StandingDelay {
public:
    explicit StandingDelay(size_t kept) : m_Kept(kept) {}

    /// Called at each turn with the frames held; how many of the oldest to drop, which is 0 but at a watch's end.
    size_t Surplus(size_t held) {
        const Watch next = After(held);
        m_Turns = next.turns;
        m_LeastHeld = next.leastHeld;
        m_StoodFor = next.stoodFor;
        return next.dropped;
    }

    /// What `Surplus` would give for the next turn, without counting that turn.
    size_t Due(size_t held) const { return After(held).dropped; }

    /// One frame beyond the kept ones has been held at every turn of the last second, and may go.
    bool Standing() const { return m_StoodFor > 0; }

    /// Whether the last frame of a surplus stands for the reader to let go.
    void HoldForReader(bool held) { m_HeldForReader = held; }

    void Restart() {
        m_Turns = 0;
        m_LeastHeld = SIZE_MAX;
        m_StoodFor = 0;
    }

private:
    struct Watch {
        size_t turns;
        size_t leastHeld;
        size_t stoodFor;
        size_t dropped;
    };

    /// The watch once a turn has found `held` frames, and what that turn drops.
    Watch After(size_t held) const {
        Watch next{m_Turns + 1, std::min(m_LeastHeld, held), m_StoodFor, 0};
        // A turn that finds no frame beyond the kept ones has had the standing one back: packets came later from then
        // on, or the reader let it go.
        if (held <= m_Kept) next.stoodFor = 0;
        if (next.turns < kTurnsToWatch) return next;
        const size_t surplus = next.leastHeld > m_Kept ? next.leastHeld - m_Kept : 0;
        next.turns = 0;
        next.leastHeld = SIZE_MAX;
        next.stoodFor = surplus == 0 ? 0 : next.stoodFor + 1;
        if (!m_HeldForReader || next.stoodFor > kWindowsToStand) {
            next.stoodFor = 0;
            next.dropped = surplus;
        } else {
            next.dropped = surplus - std::min<size_t>(surplus, 1);
        }
        return next;
    }

    static constexpr size_t kTurnsToWatch = 50;    ///< One second of 20 ms frames.
    static constexpr size_t kWindowsToStand = 10;  ///< Seconds.

    const size_t m_Kept;
    size_t m_Turns = 0;
    size_t m_LeastHeld = SIZE_MAX;
    size_t m_StoodFor = 0;  ///< Watches in a row that ended with a frame beyond the kept ones.
    bool m_HeldForReader = false;
};

}  // namespace ilumerio
