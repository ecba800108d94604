/*
 * Puts libgsm behind `FramedCodec`, which supplies the silence detection and the concealment that
 * are switched on by default here.
 */
#include <gsm.h>

#include "platform/system/Handle.h"
#include "xAudio/mediapath/codecs/FramedCodec.h"

namespace ilumerio {
namespace {

/// GSM 06.10 full rate. The library only reads its input, though it does not say so.
class GsmCodec final : public FramedCodec {
public:
    // A `gsm_frame` has 33 bytes and carries 160 samples.
    explicit GsmCodec(const CodecParam& param) : FramedCodec(param, sizeof(gsm_frame)) { concealWithPlc(param); }

    bool isOpen() const { return m_Encoder && m_Decoder; }

private:
    void encodeFrame(SampleView frame, std::span<uint8_t> bytes) override {
        gsm_encode(m_Encoder.get(), const_cast<int16_t*>(frame.data()), bytes.data());
    }

    bool decodeFrame(ByteView bytes, Samples frame) override {
        // The library refuses a frame that lacks the GSM signature in its first four bits, and
        // this ends the walk over the payload.
        return gsm_decode(m_Decoder.get(), const_cast<uint8_t*>(bytes.data()), frame.data()) == 0;
    }

    // Each direction needs a state of its own, as both predict from the samples before.
    Handle<gsm_state, gsm_destroy> m_Encoder{gsm_create()};
    Handle<gsm_state, gsm_destroy> m_Decoder{gsm_create()};
};

}  // namespace

CodecFactory GsmFactory() {
    return {{{.info = {3, "GSM-FR"}, .detectSilence = true, .conceal = true}}, CreateCodec<GsmCodec>};
}

}  // namespace ilumerio
