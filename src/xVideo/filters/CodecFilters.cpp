#include "xVideo/filters/CodecFilters.h"

#include "xVideo/codec/ColourConversion.h"

namespace ilumerio {

CodecFilter::CodecFilter(VideoCodec::Role role, const CodecSettings& settings) : m_Role(role) {
    m_Codec.Configure(settings);
}

bool CodecFilter::StartRecording(const std::string& path) {
    const CodecSettings& settings = m_Codec.GetSettings();
    return m_Recorder.Create(path, settings.codec, settings.size, settings.captureRate) && m_Recorder.Start();
}

bool CodecFilter::Start() {
    m_Time = {};
    return m_Codec.Open(m_Role);
}

void CodecFilter::DeliverNext(graph::Sample sample) {
    sample.time = m_Time;
    m_Time += graph::FrameDuration(m_Codec.GetSettings().frameRate);
    Deliver(sample);
}

std::optional<graph::Format> VideoEncoderFilter::Connect(const graph::Format& input) {
    if (input.subtype != graph::Subtype::I420 || input.size.IsEmpty()) return std::nullopt;
    m_Input = input;
    return graph::Format{graph::Subtype::Encoded};
}

void VideoEncoderFilter::Receive(const graph::Sample& sample) {
    const CodecSettings& settings = m_Codec.GetSettings();
    m_Counter = (m_Counter + 1) % std::max(1, settings.captureRate / settings.frameRate);
    if (m_Counter != 0 || sample.Data().size() != m_Input.PictureBytes()) return;

    const auto frame = m_Input.size == settings.size
                           ? m_Codec.Encode(sample.Data())
                           : m_Codec.Encode(ScaleI420(sample.Data(), m_Input.size, settings.size));
    if (!frame) return;
    DeliverNext(*frame);
    m_Recorder.WriteFrame(frame->Data());
}

std::optional<graph::Format> VideoDecoderFilter::Connect(const graph::Format& input) {
    if (input.subtype != graph::Subtype::Encoded) return std::nullopt;
    return graph::Format{graph::Subtype::I420, m_Codec.GetSettings().size, m_Codec.GetSettings().frameRate};
}

void VideoDecoderFilter::Receive(const graph::Sample& sample) {
    m_Recorder.WriteFrame(sample.Data());
    if (const auto picture = m_Codec.Decode(sample.Data())) DeliverNext(*picture);
}

}  // namespace ilumerio
