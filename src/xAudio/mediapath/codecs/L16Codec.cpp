/*
 * Sends samples uncompressed, high byte first, at the rates and channel counts of the table below.
 * There is no state between calls, so frames of any length pass as long as the buffer holds them.
 */
#include "xAudio/mediapath/codecs/FramedCodec.h"
#include "xUtil/ByteReader.h"

namespace ilumerio {
namespace {

/// Above this rate 20 ms would not fit into a packet.
constexpr int kMaxRateForLongFrames = 35000;

// Order matters where types or names repeat: a search for type 11 or for plain "L16" finds the
// first row, 44100 Hz mono, while "L16/8000" finds 8000 Hz mono.
constexpr CodecInfo kFormats[] = {
    {11, "L16", 44100, 1},  {10, "L16", 44100, 2},  {11, "L16", 8000, 1},   {106, "L16", 8000, 2},
    {107, "L16", 11025, 1}, {108, "L16", 11025, 2}, {109, "L16", 16000, 1}, {110, "L16", 16000, 2},
    {111, "L16", 22050, 1}, {112, "L16", 22050, 2}, {113, "L16", 32000, 1}, {114, "L16", 32000, 2},
    {115, "L16", 48000, 1}, {115, "L16", 48000, 2},
};

/// Samples as they are, big-endian.
class L16Codec final : public AudioCodec {
public:
    // 20 ms at 16000 Hz mono are 320 samples, so 640 bytes.
    explicit L16Codec(const CodecParam& param) : m_FrameBytes(2 * param.samplesPerFrame()) {}

    size_t frameBytes() const override { return m_FrameBytes; }

    size_t encode(SampleView frame, std::span<uint8_t> payload) override {
        if (payload.size() < frame.size_bytes()) return 0;
        for (size_t i = 0; i < frame.size(); ++i) {
            // -2 is 0xFFFE and goes out as 0xFF, 0xFE.
            payload[2 * i] = static_cast<uint8_t>(frame[i] >> 8);
            payload[2 * i + 1] = static_cast<uint8_t>(frame[i]);
        }
        return frame.size_bytes();
    }

    size_t decode(ByteView payload, Samples out) override {
        // An odd last byte is dropped: 5 bytes give 2 samples. The limit also keeps the reader
        // within the payload.
        const size_t count = std::min(payload.size() / 2, out.size());
        ByteReader reader(payload);
        for (int16_t& sample : out.first(count))
            sample = static_cast<int16_t>(reader.U16());
        return count;
    }

private:
    const size_t m_FrameBytes;
};

}  // namespace

CodecFactory L16Factory() {
    CodecFactory factory{{}, CreateCodec<L16Codec>};
    // 32000 Hz still gets 20 ms; 44100 and 48000 Hz get 10.
    for (const CodecInfo& info : kFormats)
        factory.codecs.push_back({.info = info, .frameMs = info.clockRate > kMaxRateForLongFrames ? 10 : 20});
    return factory;
}

}  // namespace ilumerio
