#include "xVideo/graphs/VideoTxGraph.h"

#include "platform/graph/Camera.h"
#include "platform/system/Random.h"
#include "xVideo/capture/CaptureDevices.h"
#include "xVideo/filters/ColorSpaceFilter.h"
#include "xVideo/filters/StreamOutFilter.h"

namespace ilumerio {
namespace {

std::optional<std::string> ChooseCamera(const std::string& name, graph::Size size, int rate) {
    if (const auto named = name.empty() ? std::nullopt : FindCaptureDevice(name))
        return graph::Camera::Formats(named->id).empty() ? std::nullopt : std::optional(named->id);

    std::optional<std::string> byScaling;
    for (const CaptureDevice& device : ListDevices()) {
        const std::vector<graph::CameraMode> modes = graph::Camera::Formats(device.id);
        if (TryCaptureFormat(modes, size, rate)) return device.id;
        if (!byScaling && !modes.empty()) byScaling = device.id;
    }
    return byScaling;
}

}  // namespace

VideoTxGraph::VideoTxGraph(const UdpSocket& socket, CameraFaultHandler onCameraFault)
    : VideoGraph(socket), m_OnCameraFault(onCameraFault ? std::move(onCameraFault) : [](graph::CameraFault) {}) {
    m_Transport.ssrc = RandomUInt32();
}

bool VideoTxGraph::SelectCamera(const std::string& name, graph::Size size, int rate, graph::Size encodedSize) {
    SetPictureFormat(encodedSize.IsEmpty() ? size : encodedSize, rate);
    m_CameraSize = size;
    m_CameraId = ChooseCamera(name, size, m_Codec.captureRate);
    return m_CameraId.has_value();
}

void VideoTxGraph::SetEncoderSettings(const VideoEncoding& encoding) {
    SetCodec(encoding.codec, encoding.payloadType);
    m_Codec.frameRate = SaneRate(encoding.frameRate);
    m_Codec.bitRate = encoding.bitRate;
    m_Codec.gop = encoding.gop;
}

CodecFilter* VideoTxGraph::AddFilters(graph::Graph& graph, graph::VideoSink& renderer) {
    auto& camera = graph.Add<graph::Camera>();
    if (!m_CameraId || !camera.Open(*m_CameraId, {graph::Subtype::I420, m_CameraSize, m_Codec.captureRate})) {
        m_OnCameraFault(camera.Fault());
        return nullptr;
    }
    graph.SetEventHandler([report = m_OnCameraFault](graph::Event event) {
        if (event == graph::Event::Error) report(graph::CameraFault::Unplugged);
    });

    // From here on, what the camera delivers counts, not what was asked of it.
    graph::Filter* pictures = &camera;
    if (camera.OutputFormat().subtype != graph::Subtype::I420) {
        pictures = &graph.Add<ColorSpaceFilter>();
        if (!graph.Connect(camera, *pictures)) return nullptr;
    }
    CodecSettings settings = m_Codec;
    settings.captureRate = camera.OutputFormat().rate;
    auto& encoder = graph.Add<VideoEncoderFilter>(settings);

    // The peer gets each picture before the preview does.
    const bool connected = graph.Connect(*pictures, encoder) &&
                           graph.Connect(encoder, graph.Add<StreamOutFilter>(m_Transport)) &&
                           graph.Connect(*pictures, renderer);
    return connected ? &encoder : nullptr;
}

}  // namespace ilumerio
