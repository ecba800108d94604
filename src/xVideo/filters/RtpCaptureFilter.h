#pragma once

#include <thread>

#include "platform/graph/Filter.h"
#include "xVideo/rtp/RtpVideoTransport.h"

namespace ilumerio {

/// The source of a receive graph. Its thread sleeps on the socket, and carries each frame down to the screen.
class RtpCaptureFilter : public graph::Filter {
public:
    explicit RtpCaptureFilter(RtpTransportSettings settings);

    bool Start() override;
    void Stop() override { m_Thread = {}; }

    /// The peer's, or `kNoSsrc` while it is unheard.
    uint32_t GetSsrc() const { return m_Transport ? m_Transport->PeerSsrc() : kNoSsrc; }

private:
    void ReceiveLoop(const std::stop_token& stop);

    const RtpTransportSettings m_Settings;
    std::unique_ptr<RtpVideoTransport> m_Transport;
    Poller m_Poller;
    std::jthread m_Thread;
};

}  // namespace ilumerio
