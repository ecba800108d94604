#pragma once

#include "platform/sound/SpinReopens.h"

namespace ilumerio {

/// What a duplex stream's thread does after each window of its periods, told the share of those periods that it took
/// in the wait between them. A thread that spins there takes a processor, and one that runs real-time keeps it from
/// every ordinary thread of the machine, which need not throttle real-time threads at all. So a spin that lasts is
/// mended by opening the stream anew, as `SpinReopens` allows. Until it has lasted the thread stays real-time, since
/// such a spin mostly ends by itself, and sooner for a thread that gets its processor at once; where the reopen would
/// be refused, it leaves real time for the niceness it would have without it, and comes back once it has gone a window
/// without spinning. A stream opened anew has a thread of its own, which starts real-time. So no real-time thread
/// spins for longer than the `SpinReopens::kSpinningChecks` windows that a reopen waits for.
class SpinResponse {
public:
    using Clock = SpinReopens::Clock;

    enum class Step { None, Reopen, LeaveRealtime, BackToRealtime };

    /// A thread that blocks takes well under a hundredth. One that spins takes a whole processor on its own, and beside
    /// a machine's worth of other work, at a niceness, as little as 3 %, which would go unseen at the share that tells
    /// a real-time thread. Out of real time the lower share is asked, since taking a thread that blocks for one that
    /// spins only keeps it at a niceness a window longer, where the other way round lets it spin real-time for a
    /// window.
    static constexpr double kRealtimeSpinShare = 0.04;
    static constexpr double kSpinShare = 0.015;

    /// Kept from one stream of a device to the next.
    Step After(double share, Clock::time_point now) {
        const bool spins = share > (m_OutOfRealtime ? kSpinShare : kRealtimeSpinShare);
        if (m_Reopens.Reopen(spins, now)) return Step::Reopen;
        // Once out, out while it spins.
        const bool out = spins && (m_OutOfRealtime || m_Reopens.Rationed(now));
        if (out == m_OutOfRealtime) return Step::None;
        m_OutOfRealtime = out;
        return out ? Step::LeaveRealtime : Step::BackToRealtime;
    }

    /// The stream's thread has started, or started anew, at the priority it is given first: a stream of its own.
    void NewThread() {
        m_OutOfRealtime = false;
        m_Reopens.NewStream();
    }

    /// The thread has been taken out of real time by another, which found it spinning where it had no period.
    void LeftRealtime() { m_OutOfRealtime = true; }

    bool OutOfRealtime() const { return m_OutOfRealtime; }

private:
    SpinReopens m_Reopens;
    bool m_OutOfRealtime = false;
};

}  // namespace ilumerio
