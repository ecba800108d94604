/*
 * Wraps the opencore-amrnb encoder and decoder for 160-sample frames. It implements `AudioCodec`
 * directly, since the frames of a payload may differ in size: `decode` reads each header to learn
 * how far to step, while `encode` writes a single frame behind the mode request.
 */
#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <array>

#include "platform/system/Handle.h"
#include "xAudio/mediapath/codecs/FramedCodec.h"

namespace ilumerio {
namespace {

/// AMR-NB at 12.2 kbit/s. A payload is a mode request and then the frames, each a header byte and its body.
class AmrCodec final : public AudioCodec {
public:
    explicit AmrCodec(const CodecParam&) {}

    bool isOpen() const { return m_Encoder && m_Decoder; }
    // The request, the header and the 31-byte body make 33.
    size_t frameBytes() const override { return 2 + kBodySizes[MR122]; }

    size_t encode(SampleView frame, std::span<uint8_t> payload) override {
        if (frame.size() != kFrameSamples || payload.size() < frameBytes()) return 0;
        // The encoder filters its input in place, whatever its signature says.
        std::array<int16_t, kFrameSamples> input;
        std::ranges::copy(frame, input.begin());
        payload[0] = kModeRequest;
        // The library writes the header byte too, so `size` covers header and body, and only the
        // request is added to it.
        const int size = Encoder_Interface_Encode(m_Encoder.get(), MR122, input.data(), &payload[1], 0);
        return size > 0 ? 1 + static_cast<size_t>(size) : 0;
    }

    size_t decode(ByteView payload, Samples out) override {
        if (!payload.empty() && payload[0] == kModeRequest) payload = payload.subspan(1);
        size_t count = 0;
        for (; !payload.empty() && out.size() - count >= kFrameSamples; count += kFrameSamples) {
            // The frame type is in bits 3 to 6: header 0x3C gives 7, which is MR122.
            const size_t type = payload[0] >> 3 & 0xF;
            // The header counts as well, hence `<=`: type 7 needs 32 bytes. An unlisted type or a
            // truncated frame ends the walk, and the frames before it still count.
            if (type >= kBodySizes.size() || payload.size() <= kBodySizes[type]) break;
            Decoder_Interface_Decode(m_Decoder.get(), payload.data(), &out[count], 0);
            payload = payload.subspan(1 + kBodySizes[type]);
        }
        return count;
    }

private:
    static constexpr size_t kFrameSamples = 160;
    static constexpr uint8_t kModeRequest = MR122 << 4;
    // Indexed by frame type, in bytes without the header; the last entry is the comfort noise
    // frame.
    static constexpr std::array<size_t, 9> kBodySizes{12, 13, 15, 17, 19, 20, 26, 31, 5};

    Handle<void, Encoder_Interface_exit> m_Encoder{Encoder_Interface_init(0)};
    Handle<void, Decoder_Interface_exit> m_Decoder{Decoder_Interface_init()};
};

}  // namespace

CodecFactory AmrFactory() {
    return {{{.info = {103, "AMRNB"}}}, CreateCodec<AmrCodec>};
}

}  // namespace ilumerio
