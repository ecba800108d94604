#pragma once

#include "sharing/encoding/CompressedFormat.h"
#include "sharing/encoding/ZlibStreams.h"

namespace ilumerio::sharing {

/// Decodes one session's image rectangles, in bounded memory. After a failure the stream is out of step for good.
class RectDecoder {
public:
    /// Takes each row as 0xFFRRGGBB, with the place of its first pixel. No row leaves the rectangle.
    using RowSink = std::function<void(Point, std::span<const uint32_t>)>;

    /// `format` must be usable and true colour.
    RectDecoder(StreamReader& in, const PixelFormat& format, RowSink sink);

    bool DecodeRaw(const Rect& area);
    bool DecodeCompressed(const Rect& area);

private:
    void Begin(const Rect& area);
    bool DecodeFill();
    bool DecodeJpegImage();
    bool DecodeBasic(uint8_t control);
    bool ReadPalette();
    bool InflateRows(Inflater& stream, size_t rowSize);

    /// Takes whole rows only.
    bool FilterRows(ByteView data, size_t rowSize);
    bool FilterRow(ByteView data);
    void Emit();

    StreamReader& m_In;
    const PixelFormat m_Format;
    const PixelLayout m_Layout;
    const RowSink m_Sink;
    std::array<std::optional<Inflater>, kStreamCount> m_Streams;
    Bytes m_Inflated;

    // The rectangle in hand.
    Rect m_Rest;
    std::vector<uint32_t> m_Row;
    std::vector<uint32_t> m_Palette;
    std::optional<GradientFilter> m_Gradient;
};

}  // namespace ilumerio::sharing
