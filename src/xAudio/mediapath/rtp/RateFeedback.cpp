/*
 * Carries loss reports in RTP packets recognised by a fixed mark, and adapts the video frame rate
 * to them. The stepper goes down one step for each report with loss and climbs back towards the
 * configured rate while reports are clean.
 */
#include "xAudio/mediapath/rtp/RateFeedback.h"

#include "xUtil/ByteReader.h"

namespace ilumerio {
namespace {

/// Both the sequence number and the SSRC of a report.
constexpr uint16_t kReportMark = 997;

constexpr std::array kFrameRates{1, 2, 3, 4, 5, 6, 7, 10, 15, 30};
constexpr size_t kLowestStep = 5;

}  // namespace

void RateFeedbackReport::Encode(const LossReport& report, ByteWriter& writer) {
    RtpHeader{.sequence = kReportMark, .ssrc = kReportMark}.Encode(writer);
    writer.U16(report.highestSequence).U16(report.lost).U16(0);
}

bool RateFeedbackReport::Matches(const RtpHeader& header) {
    return header.sequence == kReportMark && header.ssrc == kReportMark;
}

std::optional<LossReport> RateFeedbackReport::Decode(ByteView payload) {
    ByteReader reader(payload);
    // Braces guarantee that the two reads run from left to right, in the order Encode wrote them.
    // The trailing zero is not read.
    const LossReport report{reader.U16(), reader.U16()};
    return reader.Ok() ? std::optional(report) : std::nullopt;
}

void FrameRateStepper::OnReport(const LossReport& report, VideoRateControl& video) {
    if (!m_Step) {
        m_InitialRate = video.ConfiguredFrameRate();
        const auto rate = std::ranges::find(kFrameRates, m_InitialRate);
        // A configured rate that is not in the table is never stepped; the next report looks it up
        // again.
        if (rate == kFrameRates.end()) return;
        m_Step = static_cast<size_t>(rate - kFrameRates.begin());
    }
    if (report.lost > 0) {
        // From 30, repeated loss leads to 15, 10, 7 and 6, and no lower.
        if (*m_Step > kLowestStep) video.SetTXFrameRate(kFrameRates[--*m_Step]);
        m_WatchedSequence = 0;
    } else if (kFrameRates[*m_Step] < m_InitialRate) {
        // Here 0 means that no watch is running. After a clean report with 500, another with 500
        // changes nothing, and one with 620 raises the rate a step.
        if (m_WatchedSequence == 0) m_WatchedSequence = report.highestSequence;
        if (m_WatchedSequence != report.highestSequence) {
            video.SetTXFrameRate(kFrameRates[++*m_Step]);
            m_WatchedSequence = 0;
        }
    }
}

}  // namespace ilumerio
