#pragma once

#include <algorithm>
#include <chrono>

namespace ilumerio {

/// How long a sender waits for an acknowledgement, and how many segments it may have in flight.
class RudpCongestion {
public:
    using Duration = std::chrono::microseconds;

    size_t Allowance() const { return m_Allowance; }

    Duration Timeout() const {
        return std::clamp(m_Smoothed + std::max(3 * m_Deviation, kMargin), kMinTimeout, kMaxTimeout);
    }

    /// Only for a segment that was sent once.
    void OnRoundTrip(Duration sample) {
        const Duration error = std::min(sample, kMaxTimeout) - m_Smoothed;
        m_Smoothed += error / 8;
        m_Deviation += (std::chrono::abs(error) - m_Deviation) / 4;
    }

    void OnNewAck() { m_Allowance = std::min(m_Allowance + 1, kMaxAllowance); }

    void BackOff() {
        m_Smoothed = std::min(2 * std::max(m_Smoothed, kSmallestToDouble), kMaxTimeout);
        m_Allowance = (m_Allowance + 1) / 2;
    }

    bool HasBackedOffFully() const { return m_Smoothed >= kMaxTimeout; }

private:
    static constexpr Duration kMinTimeout{40'000};
    static constexpr Duration kMaxTimeout{16'000'000};

    /// On a steady path the deviation dies away, and a delayed acknowledgement would then look like a loss.
    static constexpr Duration kMargin{30'000};

    /// On a local network the estimate is near zero, and doubling that would take for ever to find a dead peer.
    static constexpr Duration kSmallestToDouble{10'000};
    static constexpr size_t kMaxAllowance = 512;

    Duration m_Smoothed{100'000};
    Duration m_Deviation{0};
    size_t m_Allowance = 1;
};

}  // namespace ilumerio
