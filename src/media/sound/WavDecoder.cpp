#include <array>
#include <optional>

#include "media/sound/AudioDecoder.h"
#include "xUtil/ByteReader.h"

namespace ilumerio {
namespace {

constexpr uint16_t kPcmTag = 1;
constexpr uint32_t kMaxSampleRate = 384000;

class WavDecoder final : public AudioDecoder {
public:
    explicit WavDecoder(StreamSource& source) : m_Source(source) {}

    bool ReadHeader() {
        std::array<uint8_t, 12> riff;
        if (!Take(riff) || !AsText(riff).starts_with("RIFF") || !AsText(riff).ends_with("WAVE") || !ReadFormat())
            return false;
        const auto size = FindChunk("data");
        m_Info.length = size.value_or(0);
        m_Info.duration = Seconds(m_Info.length);
        return size.has_value();
    }

    ByteView Read() override {
        // A length of 0 is that of a recording that was never finished.
        const uint64_t left = m_Info.length == 0 ? m_Buffer.size() : m_Info.length - m_Position;
        const size_t count =
            left == 0 ? 0 : m_Source.Read({m_Buffer.data(), std::min<uint64_t>(left, m_Buffer.size())});
        m_Position += count;
        return {m_Buffer.data(), count};
    }

    bool Seek(double fraction) override {
        const uint64_t position = static_cast<uint64_t>(fraction * static_cast<double>(m_Info.length)) / 4 * 4;
        if (position > m_Info.length || !m_Source.Seek(m_HeaderSize + position)) return false;
        m_Position = position;
        return true;
    }

    AudioFormatInfo GetInfo() const override { return m_Info; }
    double Position() const override { return Seconds(m_Position); }

private:
    double Seconds(uint64_t bytes) const { return static_cast<double>(bytes) / m_Info.pcm.BytesPerSecond(); }

    bool Take(std::span<uint8_t> bytes) {
        m_HeaderSize += bytes.size();
        return m_Source.ReadAll(bytes);
    }

    /// A chunk of odd size is followed by a pad byte.
    bool SkipChunkRest(uint64_t size) {
        m_HeaderSize += size + size % 2;
        return m_Source.Skip(size + size % 2);
    }

    /// The size of the next chunk of that name, at whose start the source then stands.
    std::optional<uint32_t> FindChunk(std::string_view name) {
        for (std::array<uint8_t, 8> header; Take(header);) {
            ByteReader reader(header);
            const bool found = reader.Text(4) == name;
            const uint32_t size = reader.U32Le();
            if (found) return size;
            if (!SkipChunkRest(size)) break;
        }
        return std::nullopt;
    }

    bool ReadFormat() {
        std::array<uint8_t, 16> format;
        const uint32_t size = FindChunk("fmt ").value_or(0);
        if (size < format.size() || !Take(format) || !SkipChunkRest(size - format.size())) return false;
        ByteReader reader(format);
        const uint16_t tag = reader.U16Le();
        const uint16_t channels = reader.U16Le();
        const uint32_t rate = reader.U32Le();
        reader.Skip(6);
        const uint16_t bits = reader.U16Le();
        m_Info.pcm = {static_cast<int>(rate), channels, bits};
        return tag == kPcmTag && (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate > 0 &&
               rate <= kMaxSampleRate;
    }

    StreamSource& m_Source;
    AudioFormatInfo m_Info;
    uint64_t m_HeaderSize = 0;
    uint64_t m_Position = 0;
    std::array<uint8_t, 4096> m_Buffer;
};

}  // namespace

std::unique_ptr<AudioDecoder> OpenWavDecoder(StreamSource& source) {
    auto decoder = std::make_unique<WavDecoder>(source);
    return decoder->ReadHeader() ? std::move(decoder) : nullptr;
}

}  // namespace ilumerio
