#include "xAudio/mediapath/rtp/RtcpSession.h"

#include <utility>

#include "xUtil/ByteReader.h"

namespace ilumerio {
namespace {

constexpr uint8_t kVersion2WithOneBlock = 0x81;
constexpr uint8_t kSenderReport = 200;
constexpr uint64_t kSecondsFrom1900To1970 = 2208988800;

using DelayUnits = std::chrono::duration<double, std::ratio<1, 65536>>;

uint64_t GetNtpTime() {
    using namespace std::chrono;
    const nanoseconds now = system_clock::now().time_since_epoch();
    const auto fraction = (static_cast<uint64_t>((now % 1s).count()) << 32) / std::nano::den;
    return (static_cast<uint64_t>(now / 1s) + kSecondsFrom1900To1970) << 32 | fraction;
}

}  // namespace

void RtcpSession::CountSent(size_t payloadBytes) {
    ++m_SentPackets;
    m_SentOctets += static_cast<uint32_t>(payloadBytes);
}

void RtcpSession::OnRxRtp(uint16_t sequence) {
    if (!m_Tracker) m_Tracker.emplace(sequence);
    const SeqTracker::Result result = m_Tracker->update(sequence);
    if (result.restarted) m_Received = m_ExpectedPrior = m_ReceivedPrior = 0;
    if (result.bad) return;
    ++m_Received;
    if (result.step > 1) m_Lost += result.step - 1U;
}

void RtcpSession::OnRxRtcp(ByteView packet) {
    ByteReader reader(packet);
    reader.Skip(1);
    const uint8_t type = reader.U8();
    reader.Skip(6);
    const uint64_t ntpTime = reader.U64();
    if (!reader.Ok() || type != kSenderReport) return;
    m_LastSenderReport = static_cast<uint32_t>(ntpTime >> 16);
    m_LastSenderReportArrival = Clock::now();
}

uint8_t RtcpSession::TakeFractionLost() {
    const int64_t expected = m_Tracker->expected() - std::exchange(m_ExpectedPrior, m_Tracker->expected());
    const int64_t received = m_Received - std::exchange(m_ReceivedPrior, m_Received);
    // Late and repeated packets can make more arrive than were expected.
    return expected <= received ? 0
                                : static_cast<uint8_t>(std::min<int64_t>((expected - received) * 256 / expected, 255));
}

std::optional<ByteView> RtcpSession::BuildReport() {
    if (!m_Tracker) return std::nullopt;
    const DelayUnits delay = m_LastSenderReportArrival ? Clock::now() - *m_LastSenderReportArrival : Clock::duration();

    // The RTP timestamp, the block's source and its jitter are always zero.
    m_Report.Clear();
    m_Report.U8(kVersion2WithOneBlock).U8(kSenderReport).U16(kReportSize / 4 - 1).U32(m_Ssrc);
    m_Report.U64(GetNtpTime()).U32(0).U32(m_SentPackets).U32(m_SentOctets);
    m_Report.U32(0).U8(TakeFractionLost()).U24(std::exchange(m_Lost, 0)).U32(m_Tracker->extendedHighest()).U32(0);
    m_Report.U32(m_LastSenderReport).U32(static_cast<uint32_t>(static_cast<uint64_t>(delay.count())));
    return m_Report.View();
}

std::optional<LossReport> RtcpSession::BuildLossReport() {
    if (!m_Tracker) return std::nullopt;
    return LossReport{static_cast<uint16_t>(m_Tracker->extendedHighest()),
                      static_cast<uint16_t>(std::exchange(m_Lost, 0))};
}

}  // namespace ilumerio
