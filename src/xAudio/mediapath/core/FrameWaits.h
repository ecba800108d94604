#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

namespace ilumerio {

using TurnClock = std::chrono::steady_clock;

/// Watches how long the frame of each turn had been waiting for it. Where frames come just after the reader's turns
/// begin, a reader that fell a turn behind once (a stall of the sender, a burst) finds each frame already there at its
/// turn, some 20 ms after it came, and one frame is held for good: a queue that holds one frame at every turn cannot
/// tell that from frames that come just before. When every turn of a few seconds had its frame waiting for most of a
/// period, one frame more is held than the pace of the frames needs; once it goes, each frame is due within the turn
/// and is waited for there.
///
/// Frames that wait less, though still longer than the cycle would wait for them, would each be waited for too once one
/// went, with less to spare for one that comes later than the rest: so they count only where every turn of a longer
/// watch found its frame so. Otherwise a call that a single late frame put a turn behind, its frames coming a few
/// milliseconds into the turns, stays a frame longer for good.
///
/// A flow that has just begun needs no stall to be a turn behind: the first frame may come in the middle of a period,
/// after the cycle gave up waiting for it, and those after it just after each turn begins. So for its first frames the
/// watch is short, and what it finds may go at once, before anyone speaks (the reader's rule); the margin asked of
/// every turn is the same, and once the flow is under way only the longer watches count.
class FrameWaits {
public:
    explicit FrameWaits(TurnClock::duration period) : m_Least(period * 3 / 4), m_LeastClose(period * 3 / 5) {}

    /// `waited` is how long the turn's frame had been held, or none when the turn had no frame of its own to play: one
    /// made up or missing, or the rest of a packet of several frames.
    void OnTurn(std::optional<TurnClock::duration> waited) {
        m_TurnsOfFlow = std::min(m_TurnsOfFlow + 1, kStartingFrames);
        if (waited) m_FramesOfFlow = std::min(m_FramesOfFlow + 1, kStartingFrames);
        if (!waited || *waited < m_LeastClose) {
            Restart();
            return;
        }
        m_CloseTurns = std::min(m_CloseTurns + 1, kTurnsToWatchClose);
        m_Turns = *waited < m_Least ? 0 : std::min(m_Turns + 1, kTurnsToWatch);
    }

    /// One frame can go. It stays so until a turn's frame waits less, or the frame has gone.
    bool Surplus() const { return m_Turns >= kTurnsToWatch || m_CloseTurns >= kTurnsToWatchClose; }
    /// The same, by the short watch of a flow's first frames.
    bool SurplusAtStart() const { return Starting() && m_Turns >= kTurnsToWatchAtStart; }

    /// The flow has played few frames of its own yet.
    bool Starting() const { return m_FramesOfFlow < kStartingFrames; }
    /// The flow has just begun, and its first frame has yet to come.
    bool AwaitingFirst() const { return m_FramesOfFlow == 0 && m_TurnsOfFlow < kStartingFrames; }

    void Restart() {
        m_Turns = 0;
        m_CloseTurns = 0;
    }

    /// Frames come anew, from a new start of the sender's or after a pause of ours.
    void NewFlow() {
        Restart();
        m_FramesOfFlow = 0;
        m_TurnsOfFlow = 0;
    }

private:
    static constexpr int kTurnsToWatch = 150;       ///< Three seconds of 20 ms frames.
    static constexpr int kTurnsToWatchClose = 500;  ///< Ten seconds, which a frame a little later than the rest breaks.
    static constexpr int kTurnsToWatchAtStart = 10;  ///< A fifth of a second.
    static constexpr int kStartingFrames = 100;      ///< Two seconds.

    /// Once a frame has gone, each comes within the cycle's wait of half a period with half of it to spare; by the
    /// close watch, with a tenth of a period to spare.
    const TurnClock::duration m_Least;
    const TurnClock::duration m_LeastClose;
    int m_Turns = 0;
    int m_CloseTurns = 0;
    int m_FramesOfFlow = 0;
    int m_TurnsOfFlow = 0;
};

}  // namespace ilumerio
