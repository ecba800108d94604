#pragma once

#include "model/VideoWindowLayout.h"
#include "platform/graph/Graph.h"
#include "platform/graph/VideoSink.h"
#include "xVideo/filters/CodecFilters.h"
#include "xVideo/rtp/RtpVideoTransport.h"

namespace ilumerio {

/// One direction of a channel: its settings, and the filters that `Build` makes from them.
/// Its owner calls it from one thread at a time.
class VideoGraph {
public:
    virtual ~VideoGraph() = default;

    // These count from the next `Build` on. A rate above 30 is taken for a mistake, and becomes 15.
    RtpTransportSettings& Transport() { return m_Transport; }
    void SetCodec(VideoCodecType codec, int payloadType);
    void SetPictureFormat(graph::Size size, int captureRate);

    // These count from the next `Run` on.
    void SetWindow(WindowHandle window) { m_Window = window; }
    void SetWindowRect(const graph::Rect& rect) { m_Rect = rect; }
    void SetForeground(bool foreground) { m_Foreground = foreground; }

    /// Replaces the filters there are. A failure leaves none.
    bool Build();
    bool IsBuilt() const { return m_Graph != nullptr; }

    /// Starts or resumes. A failure releases the filters.
    bool Run();
    bool Pause() { return m_Graph && m_Graph->Pause(); }
    bool Stop();

    void ReleaseGraph();

    bool BringToTop();
    bool StartRecording(const std::string& path) { return m_CodecFilter && m_CodecFilter->StartRecording(path); }
    bool StopRecording() { return m_CodecFilter && m_CodecFilter->StopRecording(); }

    /// Ours when sending, the peer's when receiving.
    virtual uint32_t GetSsrc() const { return m_Transport.ssrc; }

protected:
    explicit VideoGraph(const UdpSocket& socket);

    static int SaneRate(int rate);

    /// Adds and connects all filters but the renderer, which it connects too. Null on failure.
    virtual CodecFilter* AddFilters(graph::Graph& graph, graph::VideoSink& renderer) = 0;

    RtpTransportSettings m_Transport;
    CodecSettings m_Codec;

private:
    WindowHandle m_Window = 0;
    graph::Rect m_Rect;
    bool m_Foreground = false;

    std::unique_ptr<graph::Graph> m_Graph;
    graph::VideoSink* m_Renderer = nullptr;
    CodecFilter* m_CodecFilter = nullptr;
};

}  // namespace ilumerio
