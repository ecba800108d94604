/*
 * Stops an activity's thread and passes its events on to the sink for as long as it has not been
 * stopped.
 */
#include "activities/Activity.h"

#include "xUtil/sync/Waits.h"

namespace ilumerio {

void Activity::Stop() {
    Thread::Stop();
    m_Connection.Close();
}

bool Activity::StopAndJoin() {
    Stop();
    Join();
    return Completed();
}

void Activity::Report(const std::string& channel, ChannelEventCode code) const {
    if (!IsStopping()) m_Sink.OnChannelEvent(channel, code);
}

void Activity::ReportLoss(ChannelEventCode code) const {
    if (!m_Connection.ClosedOrderly()) Report(code);
}

void Activity::ReportProgress() {
    const uint64_t second = TickCountMicros() / 1'000'000;
    // Compares whole seconds, so calls at 4.2 s and 4.9 s give one report.
    if (second <= m_LastProgressSecond) return;
    m_LastProgressSecond = second;
    Report(ChannelEventCode::Progress);
}

}  // namespace ilumerio
