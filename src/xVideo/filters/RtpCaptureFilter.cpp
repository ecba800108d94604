#include "xVideo/filters/RtpCaptureFilter.h"

#include "platform/system/ThisThread.h"

namespace ilumerio {

RtpCaptureFilter::RtpCaptureFilter(RtpTransportSettings settings) : m_Settings(std::move(settings)) {
    SetOutputFormat(kVideoStreamMediaType);
}

bool RtpCaptureFilter::Start() {
    m_Transport = RtpVideoTransport::Open(RtpVideoTransport::Role::Receiving, m_Settings);
    if (!m_Transport) return false;
    m_Thread = std::jthread([this](const std::stop_token& stop) { ReceiveLoop(stop); });
    return true;
}

void RtpCaptureFilter::ReceiveLoop(const std::stop_token& stop) {
    SetThisThreadName("Video receive");
    const std::stop_callback wake(stop, [this] { m_Poller.Wake(); });
    while (!stop.stop_requested()) {
        m_Transport->ReceiveOnce(m_Poller);
        while (std::optional<Bytes> frame = m_Transport->GetFrame())
            Deliver(graph::Sample(std::move(*frame)));
    }
}

}  // namespace ilumerio
