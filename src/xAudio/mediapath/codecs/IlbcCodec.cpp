/*
 * Runs WebRTC's iLBC in its 20 or 30 ms mode. `FramedCodec` walks the frames and detects silence,
 * but lost frames are made up by the decoder itself, which knows its own past.
 */
#include <modules/audio_coding/codecs/ilbc/ilbc.h>

#include "platform/system/Handle.h"
#include "xAudio/mediapath/codecs/FramedCodec.h"

namespace ilumerio {
namespace {

class IlbcCodec final : public FramedCodec {
public:
    // The mode fixes the size: 38 bytes for 20 ms, 50 for 30 ms.
    explicit IlbcCodec(const CodecParam& param) : FramedCodec(param, param.frameMs == 20 ? 38 : 50) {
        IlbcEncoderInstance* encoder = nullptr;
        IlbcDecoderInstance* decoder = nullptr;
        WebRtcIlbcfix_EncoderCreate(&encoder);
        WebRtcIlbcfix_DecoderCreate(&decoder);
        // The handles take over before the init calls, so that a failure there still frees both
        // states.
        m_Encoder.reset(encoder);
        m_Decoder.reset(decoder);
        const auto mode = static_cast<int16_t>(param.frameMs);
        // The null checks come first, and `&&` keeps the init calls from running on a missing
        // state. `CreateCodec` discards the codec when this is false.
        m_Open = encoder && decoder && WebRtcIlbcfix_EncoderInit(encoder, mode) == 0 &&
                 WebRtcIlbcfix_DecoderInit(decoder, mode) == 0;
    }

    bool isOpen() const { return m_Open; }

    // Asks for one lost frame. `concealWithPlc` is never called, so the inherited version would
    // return false.
    bool recover(Samples frame) override { return WebRtcIlbcfix_DecodePlc(m_Decoder.get(), frame.data(), 1) > 0; }

private:
    void encodeFrame(SampleView frame, std::span<uint8_t> bytes) override {
        WebRtcIlbcfix_Encode(m_Encoder.get(), frame.data(), frame.size(), bytes.data());
    }

    bool decodeFrame(ByteView bytes, Samples frame) override {
        int16_t speechType = 0;
        // The result is the number of samples, or negative on an error.
        return WebRtcIlbcfix_Decode(m_Decoder.get(), bytes.data(), bytes.size(), frame.data(), &speechType) > 0;
    }

    Handle<IlbcEncoderInstance, WebRtcIlbcfix_EncoderFree> m_Encoder;
    Handle<IlbcDecoderInstance, WebRtcIlbcfix_DecoderFree> m_Decoder;
    bool m_Open = false;
};

}  // namespace

CodecFactory IlbcFactory() {
    return {{{.info = {117, "ILBC"}, .frameMs = 30, .detectSilence = true, .conceal = true}}, CreateCodec<IlbcCodec>};
}

}  // namespace ilumerio
