#pragma once

#include "platform/graph/Filter.h"
#include "xVideo/codec/VideoCodec.h"
#include "xVideo/recording/XcvWriter.h"

namespace ilumerio {

/// What encoder and decoder share: the codec, opened afresh at every start, and a recorder for the encoded frames.
class CodecFilter : public graph::Filter {
public:
    /// The graph's owner may record whether or not it runs.
    bool StartRecording(const std::string& path);
    bool StopRecording() { return m_Recorder.Stop(); }

    bool Start() override;

protected:
    CodecFilter(VideoCodec::Role role, const CodecSettings& settings);

    /// Stamps the samples one frame time apart.
    void DeliverNext(graph::Sample sample);

    VideoCodec m_Codec;
    XcvWriter m_Recorder;

private:
    const VideoCodec::Role m_Role;
    graph::MediaTime m_Time{};
};

/// Takes I420 pictures of any size. Where they come at a multiple of its frame rate, it leaves out the rest.
class VideoEncoderFilter : public CodecFilter {
public:
    explicit VideoEncoderFilter(const CodecSettings& settings) : CodecFilter(VideoCodec::Role::Encoder, settings) {}

    std::optional<graph::Format> Connect(const graph::Format& input) override;
    void Receive(const graph::Sample& sample) override;

private:
    graph::Format m_Input;
    int m_Counter = 0;
};

/// Delivers I420 pictures of the configured size. It records what arrives, decodable or not.
class VideoDecoderFilter : public CodecFilter {
public:
    explicit VideoDecoderFilter(const CodecSettings& settings) : CodecFilter(VideoCodec::Role::Decoder, settings) {}

    std::optional<graph::Format> Connect(const graph::Format& input) override;
    void Receive(const graph::Sample& sample) override;
};

}  // namespace ilumerio
