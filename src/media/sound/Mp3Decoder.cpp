#include <mad.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "media/sound/AudioDecoder.h"
#include "xUtil/ByteReader.h"

namespace ilumerio {
namespace {

constexpr size_t kInputSize = 40000;

/// Reduces one channel's 28 fraction bits to 16-bit samples, with noise shaping.
class Dither {
public:
    int16_t operator()(mad_fixed_t input) {
        constexpr int kDroppedBits = MAD_F_FRACBITS + 1 - 16;
        constexpr int64_t kMask = (1 << kDroppedBits) - 1;
        constexpr int64_t kLowest = -MAD_F_ONE, kHighest = MAD_F_ONE - 1;

        int64_t sample = input + m_Error[0] - m_Error[1] + m_Error[2];
        const uint32_t previous = std::exchange(m_Random, m_Random * 1664525 + 1013904223);
        int64_t output = sample + (kMask + 1) / 2 + (m_Random & kMask) - (previous & kMask);
        if (output < kLowest || output > kHighest) {
            output = std::clamp(output, kLowest, kHighest);
            sample = std::clamp(sample, kLowest, kHighest);
        }
        m_Error = {sample - (output & ~kMask), m_Error[0] / 2, m_Error[1]};
        return static_cast<int16_t>(output >> kDroppedBits);
    }

private:
    std::array<int64_t, 3> m_Error{};
    uint32_t m_Random = 0;
};

/// The frame count of a Xing header in the frame just decoded: 0 for a header without one, empty for no header.
std::optional<unsigned long> XingFrameCount(const mad_stream& stream) {
    constexpr unsigned long kMagic = 'X' << 24 | 'i' << 16 | 'n' << 8 | 'g';
    constexpr unsigned long kHasFrameCount = 1;
    mad_bitptr bits = stream.anc_ptr;
    if (stream.anc_bitlen < 96 || mad_bit_read(&bits, 32) != kMagic) return std::nullopt;
    return mad_bit_read(&bits, 32) & kHasFrameCount ? mad_bit_read(&bits, 32) : 0;
}

/// Of the ID3v2 tag that `bytes` begin with; 0 when there is none. A picture in it could pass for frames.
size_t TagSize(ByteView bytes) {
    ByteReader reader(bytes);
    if (reader.Text(3) != "ID3") return 0;
    reader.Skip(3);
    size_t size = 0;
    for (const uint8_t sevenBits : reader.Take(4))
        size = size << 7 | (sevenBits & 0x7F);
    return size + 10;
}

/// Whether `bytes` begin an AIFF file, or a WAV file that holds anything but MP3. Raw samples are full of chance
/// matches for a frame, which would play as noise.
bool IsOtherSoundFile(ByteView bytes) {
    constexpr uint16_t kMp3FormatTag = 0x55;
    const std::string_view text = AsText(bytes);
    if (!text.starts_with("RIFF")) return text.starts_with("FORM");
    ByteReader reader(bytes);
    reader.Skip(text.find("fmt "));
    reader.Skip(8);  // The chunk's name and size.
    return reader.U16Le() != kMp3FormatTag;
}

class Mp3Decoder final : public AudioDecoder {
public:
    explicit Mp3Decoder(StreamSource& source) : m_Source(source) {
        mad_stream_init(&m_Stream);
        mad_frame_init(&m_Frame);
        mad_synth_init(&m_Synth);
    }

    ~Mp3Decoder() override {
        mad_frame_finish(&m_Frame);
        mad_stream_finish(&m_Stream);
    }

    bool ReadHeader() {
        if (!Refill() || IsOtherSoundFile({m_Stream.buffer, m_Stream.bufend}) || !DecodeFrame()) return false;
        const auto frames = XingFrameCount(m_Stream);
        m_KnownDuration = static_cast<double>(frames.value_or(0)) * m_Position;
        TakeFormat();
        AppendFrame();
        // Without a Xing header the first frame may be a chance match, so the second has the last word.
        if (!frames && DecodeFrame()) {
            if (const PcmFormat first = m_Format; TakeFormat() != first) m_Output.clear();
            AppendFrame();
        }
        return true;
    }

    ByteView Read() override {
        if (!std::exchange(m_HasUnreadOutput, false)) {
            m_Output.clear();
            if (DecodeFrame()) AppendFrame();
        }
        return {reinterpret_cast<const uint8_t*>(m_Output.data()), m_Output.size() * sizeof(int16_t)};
    }

    bool Seek(double fraction) override {
        if (!m_Source.Seek(static_cast<uint64_t>(fraction * static_cast<double>(m_Source.Size())))) return false;
        m_Position = fraction * GetInfo().duration;
        m_HasUnreadOutput = m_InputEnded = false;
        mad_stream_buffer(&m_Stream, m_Input.data(), 0);
        mad_frame_mute(&m_Frame);
        return true;
    }

    AudioFormatInfo GetInfo() const override {
        const double bitRate = m_BitRateSum / m_FrameCount;
        const double estimate = std::max(m_Position, static_cast<double>(m_Source.Size()) * 8 / std::max(bitRate, 1.0));
        return {m_Format, m_KnownDuration > 0 ? m_KnownDuration : estimate, static_cast<int>(bitRate / 1000),
                m_Source.Size()};
    }

    double Position() const override { return m_Position; }

private:
    const PcmFormat& TakeFormat() {
        return m_Format = {static_cast<int>(m_Synth.pcm.samplerate), m_Synth.pcm.channels};
    }

    /// Keeps the unused input and reads more behind it.
    bool Refill() {
        const ByteView rest(m_Stream.next_frame, m_Stream.bufend);
        if (m_InputEnded || rest.size() >= kInputSize) return false;
        if (rest.data() != m_Input.data()) std::ranges::copy(rest, m_Input.begin());
        size_t count = m_Source.Read(std::span(m_Input).first(kInputSize).subspan(rest.size()));
        if (count == 0) {
            // The library decodes a frame only when some bytes follow it.
            m_InputEnded = true;
            count = MAD_BUFFER_GUARD;
            std::fill_n(m_Input.begin() + rest.size(), count, 0);
        }
        mad_stream_buffer(&m_Stream, m_Input.data(), rest.size() + count);
        return true;
    }

    bool DecodeFrame() {
        while (mad_frame_decode(&m_Frame, &m_Stream) != 0) {
            if (m_Stream.error == MAD_ERROR_LOSTSYNC) {
                if (const size_t size = TagSize({m_Stream.this_frame, m_Stream.bufend}))
                    mad_stream_skip(&m_Stream, size);
            } else if (!MAD_RECOVERABLE(m_Stream.error) && !Refill()) {
                return false;
            }
        }
        mad_synth_frame(&m_Synth, &m_Frame);
        m_BitRateSum += static_cast<double>(m_Frame.header.bitrate);
        ++m_FrameCount;
        m_Position += static_cast<double>(m_Synth.pcm.length) / m_Synth.pcm.samplerate;
        return true;
    }

    void AppendFrame() {
        const mad_pcm& pcm = m_Synth.pcm;
        const size_t start = m_Output.size();
        const size_t channels = m_Format.channelCount;
        m_Output.resize(start + pcm.length * channels);
        for (size_t channel = 0; channel < channels; ++channel) {
            const mad_fixed_t* samples = pcm.samples[channel < pcm.channels ? channel : 0];
            Dither& dither = m_Dither[channel];
            int16_t* output = &m_Output[start + channel];
            for (size_t i = 0; i < pcm.length; ++i)
                output[i * channels] = dither(samples[i]);
        }
    }

    StreamSource& m_Source;
    std::array<uint8_t, kInputSize + MAD_BUFFER_GUARD> m_Input;
    bool m_InputEnded = false;
    mad_stream m_Stream;
    mad_frame m_Frame;
    mad_synth m_Synth;

    PcmFormat m_Format;
    std::array<Dither, 2> m_Dither;
    std::vector<int16_t> m_Output;
    bool m_HasUnreadOutput = true;  ///< The frames that `ReadHeader` decoded.

    double m_KnownDuration = 0;
    double m_Position = 0;
    double m_BitRateSum = 0;
    double m_FrameCount = 0;
};

}  // namespace

std::unique_ptr<AudioDecoder> OpenMp3Decoder(StreamSource& source) {
    auto decoder = std::make_unique<Mp3Decoder>(source);
    return decoder->ReadHeader() ? std::move(decoder) : nullptr;
}

}  // namespace ilumerio
