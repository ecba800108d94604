#include "xEngine/calls/CallLog.h"

#include "platform/system/Clock.h"
#include "xUtil/text/FormatString.h"
#include "xUtil/xml/XmlWriter.h"

namespace ilumerio {
namespace {

uint64_t NowMs() {
    return static_cast<uint64_t>(Clock::now().time_since_epoch() / std::chrono::milliseconds(1));
}

std::string Entry(const std::string& sipId, std::string_view status, uint64_t seconds, const std::string& startTime) {
    return XmlWriter()
        .Element("sipid", sipId)
        .Element("status", status)
        .Element("duration", static_cast<int64_t>(seconds))
        .Element("starttime", startTime)
        .Xml();
}

}  // namespace

void StartCallLog(CallRecord& call) {
    if (call.LogStarted) return;
    call.LogStarted = true;
    call.ConnectedAtMs.reset();
}

void MarkConnected(CallRecord& call) {
    if (call.LogStarted) call.ConnectedAtMs = NowMs();
}

std::string CallLogEntry(const CallRecord& call, bool missed) {
    // A call that was handed over carries another machine's clock, which may be ahead of ours.
    const uint64_t now = NowMs();
    const uint64_t connectedAt = std::min(call.ConnectedAtMs.value_or(now), now);
    const std::string_view status = !call.Incoming ? "Outgoing" : missed ? "Missed" : "Incoming";
    return Entry(call.RemoteSipId, status, (now - connectedAt) / 1000, call.StartTime);
}

std::string MissedCallEntry(const std::string& sipId) {
    return Entry(sipId, "Missed", 0, FormatLocalTime());
}

}  // namespace ilumerio
