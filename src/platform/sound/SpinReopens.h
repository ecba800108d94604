#pragma once

#include <chrono>
#include <optional>

namespace ilumerio {

/// How often a duplex stream whose thread spins between its periods is opened anew. A stream opened anew can start with
/// its capture ahead again, as the sound server places the two directions, and on a machine loaded throughout most
/// starts do; each is a gap in what is played, and places the call's sound anew on the server, by about a period. A
/// hold-up of the sound server or of our process often leaves the thread spinning for a moment, a check or two, that
/// ends by itself, where a capture left behind for good keeps it spinning for the rest of the stream. So a stream is
/// opened anew only once `kSpinningChecks` checks in a row have found it spinning, which bounds what a real spin costs
/// to a processor for two seconds; a few times in a row at most, and after that once in `kSpacing`, until it has gone
/// `kSpacing` without spinning.
class SpinReopens {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kSpinningChecks = 4;
    static constexpr int kInARow = 3;
    static constexpr std::chrono::seconds kSpacing{30};

    /// Whether to open the stream anew, told at `now` whether it spins. Kept from one stream of a device to the next.
    bool Reopen(bool spins, Clock::time_point now) {
        if (!spins) {
            m_Spinning = 0;
            if (m_SpunAt && now >= *m_SpunAt + kSpacing) m_Reopens = 0;
            return false;
        }
        m_SpunAt = now;
        if (++m_Spinning < kSpinningChecks) return false;
        if (Rationed(now)) return false;
        ++m_Reopens;
        m_ReopenedAt = now;
        m_Spinning = 0;
        return true;
    }

    /// Whether a spin that lasted would be left as it is at `now`, since the stream has been opened anew too often.
    bool Rationed(Clock::time_point now) const { return m_Reopens >= kInARow && now < m_ReopenedAt + kSpacing; }

    /// A new stream of the device, whose spin, if any, is its own.
    void NewStream() { m_Spinning = 0; }

private:
    int m_Spinning = 0;  ///< Checks in a row that found the stream spinning.
    int m_Reopens = 0;   ///< Since the stream last went `kSpacing` without spinning.
    Clock::time_point m_ReopenedAt;
    std::optional<Clock::time_point> m_SpunAt;
};

}  // namespace ilumerio
