#include "xVideo/graphs/VideoRxGraph.h"

#include "xVideo/filters/RtpCaptureFilter.h"

namespace ilumerio {

uint32_t VideoRxGraph::GetSsrc() const {
    return IsBuilt() ? m_Source->GetSsrc() : kNoSsrc;
}

CodecFilter* VideoRxGraph::AddFilters(graph::Graph& graph, graph::VideoSink& renderer) {
    auto& source = graph.Add<RtpCaptureFilter>(m_Transport);
    auto& decoder = graph.Add<VideoDecoderFilter>(m_Codec);
    m_Source = &source;
    return graph.Connect(source, decoder) && graph.Connect(decoder, renderer) ? &decoder : nullptr;
}

}  // namespace ilumerio
