#pragma once

#include "sharing/protocol/Protocol.h"

/// What the encoder and the decoder of `Encoding::Compressed` must agree on.
namespace ilumerio::sharing {

// The control byte. Below `kFillControl` it holds a stream's number in bits 4 and 5, and resets streams by bits 0 to 3.
inline constexpr uint8_t kFilterFollows = 0x40;
inline constexpr uint8_t kFillControl = 0x80;
inline constexpr uint8_t kJpegControl = 0x90;
inline constexpr size_t kStreamCount = 4;

enum class PieceFilter : uint8_t { Copy = 0, Palette = 1, Gradient = 2 };

/// Shorter data is sent as it is, without a length.
inline constexpr size_t kMinDeflatedSize = 12;

void WriteCompactLength(ByteWriter& out, size_t length);
size_t ReadCompactLength(StreamReader& in);

/// Appends one bit for each pixel, the first in the highest bit, and pads every row to a whole byte.
template <typename IsSet>
void AppendBitmap(std::span<const uint32_t> pixels, size_t width, Bytes& out, IsSet isSet) {
    for (size_t row = 0; row < pixels.size(); row += width) {
        for (size_t x = 0; x < width; x += 8) {
            unsigned bits = 0;
            for (size_t bit = 0; bit < 8 && x + bit < width; ++bit)
                bits |= isSet(pixels[row + x + bit]) ? 0x80 >> bit : 0;
            out.push_back(static_cast<uint8_t>(bits));
        }
    }
}

inline size_t BitmapRowSize(size_t width) {
    return (width + 7) / 8;
}

inline bool BitAt(ByteView row, size_t x) {
    return row[x / 8] & 0x80 >> x % 8;
}

/// Turns the rows of one piece, top first, into the errors of a prediction from three neighbours, or back.
class GradientFilter {
public:
    GradientFilter(const PixelFormat& format, size_t width) : m_Format(format), m_Above(width) {}

    void Apply(std::span<uint32_t> row) { Filter(row, false); }
    void Undo(std::span<uint32_t> row) { Filter(row, true); }

private:
    void Filter(std::span<uint32_t> row, bool undo);

    const PixelFormat m_Format;
    std::vector<std::array<int, 3>> m_Above;
};

}  // namespace ilumerio::sharing
