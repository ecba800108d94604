#include "media/recording/MultiPartXcvReader.h"

#include <utility>

namespace ilumerio {
namespace {

constexpr size_t kMaxParts = 4;
constexpr uint8_t kBlackLuma = 16;
constexpr uint8_t kNoChroma = 128;

}  // namespace

bool MultiPartXcvReader::Open(const std::vector<std::string>& paths, int ticksPerSecond) {
    if (paths.empty() || paths.size() > kMaxParts) return false;
    for (const std::string& path : paths) {
        if (!m_Parts.emplace_back().reader.Open(path, ticksPerSecond)) return false;
    }
    m_Format = m_TileFormat = m_Parts.front().reader.GetFormat();
    if (paths.size() > 1) m_Format.size.height *= 2;
    if (paths.size() > 2) m_Format.size.width *= 2;
    m_Mixed.assign(m_Format.PictureBytes(), kNoChroma);
    std::fill_n(m_Mixed.begin(), m_Format.size.width * m_Format.size.height, kBlackLuma);
    m_Ticker = FrameTicker(kFrameDuration, ticksPerSecond);
    return true;
}

bool MultiPartXcvReader::IsDone() const {
    return std::ranges::all_of(m_Parts, [](const Part& part) { return part.reader.IsDone(); });
}

bool MultiPartXcvReader::Failed() const {
    return std::ranges::any_of(m_Parts, [](const Part& part) { return part.reader.Failed(); });
}

std::optional<graph::Sample> MultiPartXcvReader::ReadFrame() {
    if (IsDone()) return std::nullopt;
    for (Part& part : m_Parts) {
        if (auto picture = part.reader.ReadFrame()) part.unplaced = std::move(picture);
    }
    const auto time = m_Ticker.Tick();
    if (!time) return std::nullopt;
    for (size_t index = 0; index < m_Parts.size(); ++index)
        Place(index);
    return graph::Sample(m_Mixed, *time);
}

void MultiPartXcvReader::Place(size_t index) {
    Part& part = m_Parts[index];
    const auto picture = std::exchange(part.unplaced, std::nullopt);
    if (!picture) return;
    ByteView tile = picture->Data();
    Bytes scaled;
    if (part.reader.GetFormat().size != m_TileFormat.size) {
        scaled.resize(m_TileFormat.PictureBytes());
        if (!part.scaler.Scale(part.reader.GetFormat(), tile, m_TileFormat, scaled)) return;
        tile = scaled;
    }

    const size_t columns = m_Format.size.width / m_TileFormat.size.width;
    const uint8_t* source = tile.data();
    uint8_t* plane = m_Mixed.data();
    for (const int divisor : {1, 2, 2}) {
        const size_t width = m_TileFormat.size.width / divisor;
        const size_t height = m_TileFormat.size.height / divisor;
        const size_t stride = columns * width;
        uint8_t* corner = plane + index / columns * height * stride + index % columns * width;
        for (size_t row = 0; row < height; ++row, source += width)
            std::copy_n(source, width, corner + row * stride);
        plane += stride * (m_Format.size.height / divisor);
    }
}

}  // namespace ilumerio
