/*
 * Wraps the platform's picture encoder and decoder behind one object that holds at most one of
 * them. The settings stored by Configure take effect when Open creates it, and Encode or Decode
 * then passes data through.
 */
#include "xVideo/codec/VideoCodec.h"

namespace ilumerio {
namespace {

/// Well below a packet, since a slice may run over.
constexpr int kSliceBytes = 1000;

graph::PictureCodec PictureCodecOf(VideoCodecType codec) {
    switch (codec) {
    case VideoCodecType::H263Plus:
        return graph::PictureCodec::H263Plus;
    case VideoCodecType::H264:
        return graph::PictureCodec::H264;
    case VideoCodecType::Mpeg4:
        return graph::PictureCodec::Mpeg4;
    case VideoCodecType::H261:
        return graph::PictureCodec::H261;
    default:
        return graph::PictureCodec::H263;
    }
}

}  // namespace

bool VideoCodec::Open(Role role) {
    // Releasing both first keeps a former role from surviving, so the result below speaks for the
    // one just opened.
    Close();
    const graph::PictureCodec codec = PictureCodecOf(m_Settings.codec);
    if (role == Role::Decoder) {
        m_Decoder = graph::PictureDecoder::Open(codec, m_Settings.size);
    } else {
        // The capture rate is not passed on: the encoder is told just the rate at which pictures
        // are encoded.
        m_Encoder = graph::PictureEncoder::Open(
            {codec, m_Settings.size, m_Settings.frameRate, m_Settings.bitRate, m_Settings.gop, kSliceBytes});
    }
    return m_Encoder || m_Decoder;
}

void VideoCodec::Close() {
    m_Encoder.reset();
    m_Decoder.reset();
}

std::optional<graph::Sample> VideoCodec::Encode(ByteView picture) {
    // Gives nothing, rather than failing, when closed or opened as a decoder.
    return m_Encoder ? m_Encoder->Encode(picture) : std::nullopt;
}

std::optional<graph::Sample> VideoCodec::Decode(ByteView frame) {
    return m_Decoder ? m_Decoder->Decode(frame) : std::nullopt;
}

}  // namespace ilumerio
