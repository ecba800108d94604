/*
 * Wraps libspeex in its three bands, chosen by the clock rate. Speex frames are strings of bits
 * with no fixed byte size, so this class implements `AudioCodec` itself and lets the decoder find
 * where each frame ends. Both directions pass their bits through one shared buffer, which is reset
 * at the start of each call. Silence detection and concealment are the library's own.
 */
#include <speex/speex.h>

#include <array>

#include "platform/system/Handle.h"
#include "xAudio/mediapath/codecs/FramedCodec.h"

namespace ilumerio {
namespace {

constexpr int kQuality = 10;
constexpr int kComplexity = 10;

/// No frame is shorter; fewer bits at the end of a payload are filling.
constexpr int kMinFrameBits = 5;

// Up to 8000 Hz is narrow band, up to 16000 wide band, and anything above ultra-wide band.
const SpeexMode* ModeFor(int clockRate) {
    return speex_lib_get_mode(clockRate <= 8000   ? SPEEX_MODEID_NB
                              : clockRate > 16000 ? SPEEX_MODEID_UWB
                                                  : SPEEX_MODEID_WB);
}

class SpeexCodec final : public AudioCodec {
public:
    explicit SpeexCodec(const CodecParam& param)
        : m_Encoder(speex_encoder_init(ModeFor(param.info.clockRate))),
          m_Decoder(speex_decoder_init(ModeFor(param.info.clockRate))),
          m_Input(param.samplesPerFrame()) {
        // The control calls below need both states. `CreateCodec` sees the same result afterwards
        // and returns null.
        if (!isOpen()) return;
        // The library takes its settings by address, so the lambdas give each constant a variable
        // to point to.
        const auto setEncoder = [this](int request, int value) { speex_encoder_ctl(m_Encoder.get(), request, &value); };
        const auto setDecoder = [this](int request, int value) { speex_decoder_ctl(m_Decoder.get(), request, &value); };
        setEncoder(SPEEX_SET_QUALITY, kQuality);
        setEncoder(SPEEX_SET_SAMPLING_RATE, param.info.clockRate);
        setEncoder(SPEEX_SET_VAD, param.detectSilence);
        // Discontinuous transmission works on top of voice detection; together they let the
        // encoder report frames that need not be sent.
        setEncoder(SPEEX_SET_DTX, param.detectSilence);
        setEncoder(SPEEX_SET_COMPLEXITY, kComplexity);
        setDecoder(SPEEX_SET_SAMPLING_RATE, param.info.clockRate);
        setDecoder(SPEEX_SET_ENH, 1);

        int bitRate = 0;
        // Asked only after the quality and the rate are set, since the bit rate follows from them.
        speex_encoder_ctl(m_Encoder.get(), SPEEX_GET_BITRATE, &bitRate);
        // Rounds up to whole bytes: 24600 bit/s for 20 ms are 492 bits, and (492 + 7) / 8 gives
        // 62.
        m_FrameBytes = static_cast<size_t>(bitRate * param.frameMs / 1000 + 7) / 8;
    }

    bool isOpen() const { return m_Encoder && m_Decoder; }
    size_t frameBytes() const override { return m_FrameBytes; }

    size_t encode(SampleView frame, std::span<uint8_t> payload) override {
        if (frame.size() != m_Input.size()) return 0;
        std::ranges::copy(frame, m_Input.begin());  // The encoder may overwrite its input.
        SpeexBits bits = EmptyBits();
        // 0 means that silence suppression wants nothing sent for this frame.
        if (speex_encode_int(m_Encoder.get(), m_Input.data(), &bits) == 0) return 0;
        // Fills the last byte with a pattern that a decoder takes for the end, not for another
        // frame.
        speex_bits_insert_terminator(&bits);
        return static_cast<size_t>(
            speex_bits_write(&bits, reinterpret_cast<char*>(payload.data()), static_cast<int>(payload.size())));
    }

    size_t decode(ByteView payload, Samples out) override {
        SpeexBits bits = EmptyBits();
        // Longer payloads are cut to `kMaxPayload`, so that they fit into the bit buffer.
        speex_bits_read_from(&bits, AsText(payload).data(), static_cast<int>(std::min(payload.size(), kMaxPayload)));
        size_t count = 0;
        // The order matters: there must be bits for a frame and room for its samples before the
        // decoder runs. Afterwards a negative remainder means that it read past the end, so that
        // frame is not counted.
        while (speex_bits_remaining(&bits) >= kMinFrameBits && out.size() - count >= m_Input.size() &&
               speex_decode_int(m_Decoder.get(), &bits, &out[count]) == 0 && speex_bits_remaining(&bits) >= 0) {
            count += m_Input.size();
        }
        return count;
    }

    // Without bits the decoder extrapolates from the frames before.
    bool recover(Samples frame) override { return speex_decode_int(m_Decoder.get(), nullptr, frame.data()) == 0; }

private:
    // The result only points into `m_BitBuffer` and owns nothing, so it can be copied and needs no
    // destroy call. A second call resets what the first one's user wrote, so only one may be in
    // use at a time.
    SpeexBits EmptyBits() {
        SpeexBits bits;
        speex_bits_init_buffer(&bits, m_BitBuffer.data(), static_cast<int>(m_BitBuffer.size()));
        return bits;
    }

    Handle<void, speex_encoder_destroy> m_Encoder;
    Handle<void, speex_decoder_destroy> m_Decoder;
    // One frame of samples; its size is also the frame length that `encode` and `decode` go by.
    std::vector<int16_t> m_Input;
    std::array<char, kMaxPayload + 1> m_BitBuffer{};
    size_t m_FrameBytes = 0;
};

}  // namespace

CodecFactory SpeexFactory() {
    // Narrow band comes first: the bare name must find what our SDP offers.
    CodecFactory factory{{}, CreateCodec<SpeexCodec>};
    // At the default 20 ms these give 160, 320 and 640 samples, the frame sizes of the three Speex
    // modes.
    for (const CodecInfo& info : {CodecInfo{102, "SPEEX", 8000}, {103, "SPEEX", 16000}, {104, "SPEEX", 32000}})
        factory.codecs.push_back({.info = info, .detectSilence = true, .conceal = true});
    return factory;
}

}  // namespace ilumerio
