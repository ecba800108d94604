#pragma once

#include <atomic>
#include <string>

#include "platform/graph/Filter.h"
#include "platform/sound/QueuedOutput.h"

namespace ilumerio::graph {

/// Plays PCM in a clocked graph, and keeps the clock at what is being heard. It refuses when there is no device.
class AudioSink final : public Filter {
public:
    /// An empty or unknown name means the default device.
    explicit AudioSink(std::string device) : m_Device(std::move(device)) {}

    std::optional<Format> Connect(const Format& input) override;
    void Stop() override { m_Output->Flush(); }
    void Receive(const Sample& sample) override;
    void EndOfStream() override;

private:
    MediaTime Pending() const;

    /// False when the graph is stopping or the device has gone.
    bool WaitUntilPending(MediaTime atMost) const;

    const std::string m_Device;
    std::unique_ptr<QueuedOutput> m_Output;
};

}  // namespace ilumerio::graph
