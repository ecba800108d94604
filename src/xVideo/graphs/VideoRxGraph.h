#pragma once

#include "xVideo/graphs/VideoGraph.h"

namespace ilumerio {

class RtpCaptureFilter;

/// RTP, decoder and the peer's picture. All run on the receive thread.
class VideoRxGraph : public VideoGraph {
public:
    explicit VideoRxGraph(const UdpSocket& socket) : VideoGraph(socket) {}

    uint32_t GetSsrc() const override;

private:
    CodecFilter* AddFilters(graph::Graph& graph, graph::VideoSink& renderer) override;

    const RtpCaptureFilter* m_Source = nullptr;  ///< Valid while built.
};

}  // namespace ilumerio
