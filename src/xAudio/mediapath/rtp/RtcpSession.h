#pragma once

#include <array>
#include <optional>

#include "platform/system/Clock.h"
#include "xAudio/mediapath/rtp/SeqTracker.h"
#include "xUtil/ByteWriter.h"

namespace ilumerio {

struct LossReport {
    uint16_t highestSequence = 0;
    uint16_t lost = 0;  ///< Since the last report.
};

/// Counts one stream's packets in both directions and reports on them. For one thread at a time.
class RtcpSession {
public:
    explicit RtcpSession(uint32_t ssrc) : m_Ssrc(ssrc) {}

    void CountSent(size_t payloadBytes);
    void OnRxRtp(uint16_t sequence);
    void OnRxRtcp(ByteView packet);

    // Neither gives anything before RTP has arrived, and each begins a new count of lost packets.

    /// A sender report with one block; valid until the next call.
    std::optional<ByteView> BuildReport();
    std::optional<LossReport> BuildLossReport();

private:
    static constexpr size_t kReportSize = 52;

    uint8_t TakeFractionLost();

    const uint32_t m_Ssrc;
    uint32_t m_SentPackets = 0;
    uint32_t m_SentOctets = 0;

    std::optional<SeqTracker> m_Tracker;
    uint32_t m_Lost = 0;
    uint32_t m_Received = 0;
    uint32_t m_ExpectedPrior = 0;
    uint32_t m_ReceivedPrior = 0;

    uint32_t m_LastSenderReport = 0;  ///< The middle of its NTP time.
    std::optional<Clock::time_point> m_LastSenderReportArrival;

    ByteWriter m_Report{kReportSize};
};

}  // namespace ilumerio
