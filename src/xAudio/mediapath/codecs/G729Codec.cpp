extern "C" {
#include <bcg729/decoder.h>
#include <bcg729/encoder.h>
}

#include "platform/system/Handle.h"
#include "xAudio/mediapath/codecs/FramedCodec.h"

namespace ilumerio {
namespace {

/// G.729 Annex A, which sends every frame.
class G729Codec final : public FramedCodec {
public:
    // Only the format and the frame length are passed on, so `detectSilence` and `conceal` stay
    // false: no detector is made, and `recover` returns false.
    explicit G729Codec(const CodecParam& param) : FramedCodec({param.info, param.frameMs}, kFrameBytes) {}

    bool isOpen() const { return m_Encoder && m_Decoder; }

private:
    static constexpr uint8_t kFrameBytes = 10;

    void encodeFrame(SampleView frame, std::span<uint8_t> bytes) override {
        uint8_t size = 0;
        bcg729Encoder(m_Encoder.get(), frame.data(), bytes.data(), &size);
    }

    bool decodeFrame(ByteView bytes, Samples frame) override {
        // The zeros say that the frame is not lost, is no silence description and does not come
        // from a comfort noise payload.
        bcg729Decoder(m_Decoder.get(), bytes.data(), kFrameBytes, 0, 0, 0, frame.data());
        return true;
    }

    // The 0 turns off the library's own voice detection, so each frame fills its 10 bytes.
    Handle<bcg729EncoderChannelContextStruct, closeBcg729EncoderChannel> m_Encoder{initBcg729EncoderChannel(0)};
    Handle<bcg729DecoderChannelContextStruct, closeBcg729DecoderChannel> m_Decoder{initBcg729DecoderChannel()};
};

}  // namespace

CodecFactory G729Factory() {
    // 10 ms are 80 samples; a 20-byte payload decodes as two frames.
    return {{{.info = {18, "G729"}, .frameMs = 10}}, CreateCodec<G729Codec>};
}

}  // namespace ilumerio
