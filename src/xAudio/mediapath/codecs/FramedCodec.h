#pragma once

#include <optional>

#include "xAudio/mediapath/codecs/AudioCodec.h"
#include "xAudio/mediapath/dsp/Plc.h"
#include "xAudio/mediapath/dsp/SilenceDetector.h"

namespace ilumerio {

/// What codecs with frames of one size share: silence detection, concealment, and the walk over a payload's frames.
class FramedCodec : public AudioCodec {
public:
    size_t frameBytes() const final { return m_FrameBytes; }
    size_t encode(SampleView frame, std::span<uint8_t> payload) final;
    size_t decode(ByteView payload, Samples out) override;
    bool recover(Samples frame) override;

protected:
    FramedCodec(const CodecParam& param, size_t frameBytes);

    virtual void encodeFrame(SampleView frame, std::span<uint8_t> bytes) = 0;
    virtual bool decodeFrame(ByteView bytes, Samples frame) = 0;

    /// For a codec without concealment of its own.
    void concealWithPlc(const CodecParam& param);
    void noteDecoded(Samples samples);

private:
    const size_t m_FrameBytes;
    const size_t m_FrameSamples;
    std::optional<SilenceDetector> m_Detector;
    std::unique_ptr<Plc> m_Plc;
};

/// A `CodecFactory::create` for a class whose `isOpen` says whether its library gave it a state.
template <typename Codec>
std::unique_ptr<AudioCodec> CreateCodec(const CodecParam& param) {
    auto codec = std::make_unique<Codec>(param);
    if constexpr (requires { codec->isOpen(); }) {
        if (!codec->isOpen()) return nullptr;
    }
    return codec;
}

}  // namespace ilumerio
