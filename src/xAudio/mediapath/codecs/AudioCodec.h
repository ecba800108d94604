#pragma once

#include <memory>
#include <string_view>

#include "xAudio/mediapath/core/Samples.h"
#include "xUtil/Bytes.h"

namespace ilumerio {

struct CodecInfo {
    int payloadType = 0;
    std::string_view encodingName;
    int clockRate = 8000;
    int channelCount = 1;
};

struct CodecParam {
    CodecInfo info;
    int frameMs = 20;
    bool detectSilence = false;  ///< Silent frames are not sent.
    bool conceal = false;        ///< Lost frames are made up.

    size_t samplesPerFrame() const { return SamplesIn(frameMs, info.clockRate * info.channelCount); }
};

/// The encoder and the decoder of one stream, for one thread at a time.
class AudioCodec {
public:
    /// No payload is longer, and so no encoded frame.
    static constexpr size_t kMaxPayload = 1500;

    virtual ~AudioCodec() = default;

    /// The size of one frame in a payload.
    virtual size_t frameBytes() const = 0;

    /// Encodes one frame. Returns its size; 0 when it is not to be sent.
    virtual size_t encode(SampleView frame, std::span<uint8_t> payload) = 0;

    /// Decodes as much of `payload`, which came from outside, as is sound and fits. Returns the number of samples.
    virtual size_t decode(ByteView payload, Samples out) = 0;

    /// Makes up one lost frame; false when this codec cannot.
    virtual bool recover(Samples /*frame*/) { return false; }
};

/// A family of codecs.
struct CodecFactory {
    std::vector<CodecParam> codecs;  ///< With their default parameters.

    /// Null on failure.
    std::unique_ptr<AudioCodec> (*create)(const CodecParam& param);
};

CodecFactory G711Factory();
CodecFactory GsmFactory();
CodecFactory L16Factory();
CodecFactory IlbcFactory();
CodecFactory AmrFactory();
CodecFactory SpeexFactory();
CodecFactory G729Factory();

}  // namespace ilumerio
