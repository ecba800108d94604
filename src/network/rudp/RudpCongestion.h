#pragma once

#include <algorithm>
#include <chrono>

namespace ilumerio {

/// How long a sender waits for an acknowledgement, and how many segments it may have in flight.
class RudpCongestion {
public:
    using Duration = std::chrono::microseconds;

    size_t Allowance() const { return m_Allowance; }

    /// The smoothed round trip and three deviations, but never less than `kMargin` over the round trip. With three
    /// deviations alone, a path of 50 ms whose receiver holds back a lone segment's acknowledgement for 25 ms had more
    /// than one segment in four sent again for nothing: the steady round trip leaves the deviation too small to cover
    /// that wait.
    Duration Timeout() const {
        const Duration estimate = std::clamp(m_Smoothed + std::max(3 * m_Deviation, kMargin), kMinTimeout, kMaxTimeout);
        return std::min(estimate * (int64_t{1} << m_BackOffs), kMaxTimeout);
    }

    /// Only for a segment that was sent once.
    void OnRoundTrip(Duration sample) {
        const Duration error = std::min(sample, kMaxTimeout) - m_Smoothed;
        m_Smoothed += error / 8;
        m_Deviation += (std::chrono::abs(error) - m_Deviation) / 4;
    }

    /// Ends a back-off: the peer is there, and the estimate of the round trip holds again.
    void OnNewAck() {
        m_Allowance = std::min(m_Allowance + 1, kMaxAllowance);
        m_BackOffs = 0;
    }

    /// Doubles the timeout until the next new acknowledgement. The estimate itself is kept: were it doubled, the few
    /// round trips that may be measured on a lossy path would never bring it back down.
    void BackOff() {
        if (!HasBackedOffFully()) ++m_BackOffs;
        m_Allowance = (m_Allowance + 1) / 2;
    }

    bool HasBackedOffFully() const { return Timeout() >= kMaxTimeout; }

private:
    static constexpr Duration kMinTimeout{40'000};
    static constexpr Duration kMaxTimeout{16'000'000};

    /// On a steady path the deviation dies away, and a delayed acknowledgement would then look like a loss.
    static constexpr Duration kMargin{30'000};

    static constexpr size_t kMaxAllowance = 512;

    Duration m_Smoothed{100'000};
    Duration m_Deviation{0};
    size_t m_Allowance = 1;
    int m_BackOffs = 0;
};

}  // namespace ilumerio
