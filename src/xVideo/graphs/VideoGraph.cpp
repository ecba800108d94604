#include "xVideo/graphs/VideoGraph.h"

namespace ilumerio {

VideoGraph::VideoGraph(const UdpSocket& socket) : m_Transport{.socket = &socket} {
    const VideoEncoding usual;
    m_Codec.bitRate = usual.bitRate;
    m_Codec.gop = usual.gop;
    SetCodec(usual.codec, usual.payloadType);
}

int VideoGraph::SaneRate(int rate) {
    constexpr int kHighest = 30;
    return rate > 0 && rate <= kHighest ? rate : VideoEncoding().frameRate;
}

void VideoGraph::SetCodec(VideoCodecType codec, int payloadType) {
    m_Codec.codec = codec;
    m_Transport.codec = codec;
    m_Transport.payloadType = payloadType;
}

void VideoGraph::SetPictureFormat(graph::Size size, int captureRate) {
    m_Codec.size = size;
    m_Codec.captureRate = SaneRate(captureRate);
}

bool VideoGraph::Build() {
    ReleaseGraph();
    m_Graph = std::make_unique<graph::Graph>();
    m_Renderer = &m_Graph->Add<graph::VideoSink>();
    m_CodecFilter = AddFilters(*m_Graph, *m_Renderer);
    if (!m_CodecFilter) ReleaseGraph();
    return IsBuilt();
}

bool VideoGraph::Run() {
    if (!m_Graph) return false;
    m_Renderer->SetOwner(m_Window);
    m_Renderer->SetRect(m_Rect);
    if (!m_Graph->Run()) ReleaseGraph();
    if (m_Foreground) BringToTop();
    return IsBuilt();
}

bool VideoGraph::Stop() {
    if (m_Graph) m_Graph->Stop();
    return IsBuilt();
}

void VideoGraph::ReleaseGraph() {
    m_Renderer = nullptr;
    m_CodecFilter = nullptr;
    m_Graph.reset();
}

bool VideoGraph::BringToTop() {
    if (m_Renderer) m_Renderer->Raise();
    return IsBuilt();
}

}  // namespace ilumerio
