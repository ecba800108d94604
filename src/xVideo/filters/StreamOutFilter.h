#pragma once

#include "platform/graph/Filter.h"
#include "xVideo/rtp/RtpVideoTransport.h"

namespace ilumerio {

/// The end of a send graph: each frame leaves at once, on the thread that encoded it.
class StreamOutFilter : public graph::Filter {
public:
    static constexpr size_t kMaxExtraDestinations = 4;

    explicit StreamOutFilter(RtpTransportSettings settings) : m_Settings(std::move(settings)) {}

    // Extra destinations get a copy of every packet. Any thread may change them.
    bool AddDestination(Endpoint destination);
    void RemoveDestination(Endpoint destination);
    void ClearDestinations();

    std::optional<graph::Format> Connect(const graph::Format& input) override;
    bool Start() override;
    void Pause() override { m_Paused = true; }
    void Resume() override { m_Paused = false; }
    void Receive(const graph::Sample& sample) override;

private:
    const RtpTransportSettings m_Settings;
    std::unique_ptr<RtpVideoTransport> m_Transport;
    std::atomic<bool> m_Paused = false;

    std::mutex m_Mutex;
    std::vector<Endpoint> m_ExtraDestinations;
};

}  // namespace ilumerio
