#pragma once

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
class FrameWaits {
public:
    explicit FrameWaits(TurnClock::duration period) : m_Least(period * 3 / 4) {}

    /// `waited` is how long the turn's frame had been held, or none when the turn had no frame of its own to play: one
    /// made up or missing, or the rest of a packet of several frames.
    void OnTurn(std::optional<TurnClock::duration> waited) {
        if (!waited || *waited < m_Least) {
            Restart();
        } else if (++m_Turns >= kTurnsToWatch) {
            m_Surplus = true;
        }
    }

    /// One frame can go. It stays so until a turn's frame waits less, or the frame has gone.
    bool Surplus() const { return m_Surplus; }

    void Restart() {
        m_Turns = 0;
        m_Surplus = false;
    }

private:
    static constexpr int kTurnsToWatch = 150;  ///< Three seconds of 20 ms frames.

    const TurnClock::duration m_Least;
    int m_Turns = 0;
    bool m_Surplus = false;
};

}  // namespace ilumerio
