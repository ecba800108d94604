#pragma once

#include "platform/graph/PictureCodec.h"
#include "xVideo/VideoTypes.h"

namespace ilumerio {

struct CodecSettings {
    VideoCodecType codec = VideoCodecType::H263Plus;
    graph::Size size = kQcif;
    int captureRate = 15;  ///< At which pictures arrive.
    int frameRate = 15;    ///< At which they are encoded.
    int bitRate = 64000;
    int gop = 300;
};

/// The encoder or the decoder of one stream, between frames and packed I420 pictures. For one thread at a time.
class VideoCodec {
public:
    enum class Role { Encoder, Decoder };

    // Settings count from the next `Open` on.
    void Configure(const CodecSettings& settings) { m_Settings = settings; }
    const CodecSettings& GetSettings() const { return m_Settings; }

    /// A codec type that is none of the five means H.263.
    bool Open(Role role);
    void Close();

    // Empty when nothing came out. A decoded picture of another size counts as nothing.
    std::optional<graph::Sample> Encode(ByteView picture);
    std::optional<graph::Sample> Decode(ByteView frame);

private:
    CodecSettings m_Settings;
    std::unique_ptr<graph::PictureEncoder> m_Encoder;
    std::unique_ptr<graph::PictureDecoder> m_Decoder;
};

}  // namespace ilumerio
