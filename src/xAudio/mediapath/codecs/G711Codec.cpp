/*
 * Codes each sample as one byte by A-law or mu-law, chosen once from the payload type. Encoding
 * keeps the fixed frames of `FramedCodec`, but decoding replaces its walk.
 */
#include "xAudio/mediapath/codecs/FramedCodec.h"
#include "xAudio/mediapath/dsp/G711.h"

namespace ilumerio {
namespace {

constexpr CodecInfo kPcmu{0, "PCMU"};
constexpr CodecInfo kPcma{8, "PCMA"};

class G711Codec final : public FramedCodec {
public:
    // The frame's size in bytes equals its sample count: 160 for 20 ms at 8000 Hz.
    explicit G711Codec(const CodecParam& param)
        : FramedCodec(param, param.samplesPerFrame()),
          m_Law(param.info.payloadType == kPcma.payloadType ? g711::kALaw : g711::kMuLaw) {
        concealWithPlc(param);
    }

    /// A byte is a sample, so a peer may send any length.
    size_t decode(ByteView payload, Samples out) override {
        // 200 bytes give 200 samples, where the inherited walk would stop after the first 160.
        const size_t count = std::min(payload.size(), out.size());
        decodeFrame(payload.first(count), out);
        // The inherited `decode` would do this itself; without it `recover` would have no past
        // sound to work from.
        noteDecoded(out.first(count));
        return count;
    }

private:
    void encodeFrame(SampleView frame, std::span<uint8_t> bytes) override {
        std::ranges::transform(frame, bytes.begin(), [this](int16_t sample) { return m_Law.encode(sample); });
    }

    bool decodeFrame(ByteView bytes, Samples frame) override {
        std::ranges::transform(bytes, frame.begin(), [this](uint8_t code) { return m_Law.decode(code); });
        return true;
    }

    const g711::Law& m_Law;
};

}  // namespace

CodecFactory G711Factory() {
    return {{{.info = kPcmu, .detectSilence = true, .conceal = true},
             {.info = kPcma, .detectSilence = true, .conceal = true}},
            CreateCodec<G711Codec>};
}

}  // namespace ilumerio
