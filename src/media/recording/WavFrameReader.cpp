#include "media/recording/WavFrameReader.h"

#include <array>

#include "platform/system/Files.h"
#include "xUtil/ByteReader.h"
#include "xUtil/text/Text.h"

namespace ilumerio {

bool WavFrameReader::Open(const std::string& path, int ticksPerSecond) {
    constexpr uint32_t kLowestRate = 1000, kHighestRate = 48000;
    FileDescriptor file = OpenFile(path, OpenMode::Read);
    std::array<uint8_t, 44> header{};
    if (file.Read(header) != header.size()) return false;

    const auto has = [&](size_t offset, std::string_view name) {
        return StartsWith(AsText(header).substr(offset), name, true);
    };
    ByteReader reader(ByteView(header).subspan(22));
    const uint16_t channels = reader.U16Le();
    const uint32_t rate = reader.U32Le();
    reader.Skip(6);
    const uint16_t bits = reader.U16Le();
    reader.Skip(4);
    if (!has(0, "RIFF") || !has(8, "WAVEfmt ") || !has(36, "data") || bits != 16 || channels < 1 || channels > 2 ||
        rate < kLowestRate || rate > kHighestRate) {
        return false;
    }
    // A recording that was cut off still says 0, and must not be exported without its sound.
    const uint32_t size = reader.U32Le();
    m_BytesLeft = size == 0 ? FileSizeOf(path) - header.size() : size;
    m_Format = {graph::Subtype::Pcm, {}, static_cast<int>(rate), channels};
    m_Ticker = FrameTicker(kFrameDuration, ticksPerSecond);
    m_File = std::move(file);
    m_Failed = false;
    return true;
}

std::optional<graph::Sample> WavFrameReader::ReadFrame() {
    const auto time = m_Ticker.Tick();
    if (!time || IsDone()) return std::nullopt;
    Bytes frame(m_Format.rate * kFrameDuration.count() / 1000 * m_Format.channels * sizeof(int16_t));
    // A short read is where the recording stopped; an error says nothing of what lies behind it.
    const std::optional<size_t> read = m_BytesLeft < frame.size() ? 0 : m_File.Read(frame);
    if (read != frame.size()) {
        m_Failed = !read.has_value();
        Close();
        return std::nullopt;
    }
    m_BytesLeft -= frame.size();
    return graph::Sample(std::move(frame), *time);
}

}  // namespace ilumerio
