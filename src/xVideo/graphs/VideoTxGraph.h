#pragma once

#include "xVideo/graphs/VideoGraph.h"

namespace ilumerio {

/// Camera, colour conversion, encoder and RTP; and beside them the preview. All run on the camera's thread.
class VideoTxGraph : public VideoGraph {
public:
    VideoTxGraph(const UdpSocket& socket, CameraFaultHandler onCameraFault);

    /// Takes the camera that `name` means; without one, the first that has the format, else the first that works.
    /// The preview shows all of `size`; when `encodedSize` is given, the picture is scaled to that for sending.
    bool SelectCamera(const std::string& name, graph::Size size, int rate, graph::Size encodedSize = {});

    void SetEncoderSettings(const VideoEncoding& encoding);

private:
    CodecFilter* AddFilters(graph::Graph& graph, graph::VideoSink& renderer) override;

    const CameraFaultHandler m_OnCameraFault;
    std::optional<std::string> m_CameraId;
    graph::Size m_CameraSize;
};

}  // namespace ilumerio
