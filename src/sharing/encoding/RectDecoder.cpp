/*
 * Reads one rectangle at a time from `m_In`, plain or compressed, and hands it row by row to the
 * sink. `Begin` sets up the state of the rectangle, the decoding steps fill `m_Row`, and `Emit`
 * passes that row on and moves the top of `m_Rest` down by one. The inflaters outlive a rectangle,
 * since later data may refer back to earlier data, so rectangles must be decoded in the order in
 * which they arrive.
 */
#include "sharing/encoding/RectDecoder.h"

#include "sharing/encoding/Jpeg.h"

namespace ilumerio::sharing {
namespace {

constexpr size_t kInputPortion = 8192;
constexpr size_t kInflatedPortion = 65536;

}  // namespace

RectDecoder::RectDecoder(StreamReader& in, const PixelFormat& format, RowSink sink)
    : m_In(in), m_Format(format), m_Layout(PixelLayout::Compressed(format)), m_Sink(std::move(sink)) {}

void RectDecoder::Begin(const Rect& area) {
    m_Rest = area;
    m_Row.resize(area.Width());
    // `FilterRow` chooses its way by whether there is a gradient or a palette, so what the last
    // rectangle left must go.
    m_Palette.clear();
    m_Gradient.reset();
}

void RectDecoder::Emit() {
    m_Sink({m_Rest.left, m_Rest.top++}, m_Row);
}

bool RectDecoder::DecodeRaw(const Rect& area) {
    Begin(area);
    const PixelLayout layout = PixelLayout::Plain(m_Format);
    while (!m_Rest.IsEmpty()) {
        const ByteView data = m_In.Take(m_Row.size() * layout.Size());
        if (!m_In.Ok()) return false;
        layout.LoadColours(data, m_Row);
        Emit();
    }
    return true;
}

bool RectDecoder::DecodeCompressed(const Rect& area) {
    Begin(area);
    const uint8_t control = m_In.U8();
    // Resets come before the kind is looked at, so they also count with a fill or a JPEG image.
    for (size_t i = 0; i < kStreamCount; ++i) {
        if (control >> i & 1) m_Streams[i].reset();
    }
    const uint8_t kind = control & 0xF0;
    if (kind == kFillControl) return DecodeFill();
    if (kind == kJpegControl) return DecodeJpegImage();
    // The last check catches reads that `DecodeBasic` leaves untested, such as that of the filter
    // byte.
    return kind < kFillControl && DecodeBasic(control) && m_In.Ok();
}

bool RectDecoder::DecodeFill() {
    const ByteView data = m_In.Take(m_Layout.Size());
    if (!m_In.Ok()) return false;
    uint32_t colour = 0;
    m_Layout.LoadColours(data, {&colour, 1});
    std::ranges::fill(m_Row, colour);
    while (!m_Rest.IsEmpty())
        Emit();
    return true;
}

bool RectDecoder::DecodeJpegImage() {
    const ByteView data = m_In.Take(ReadCompactLength(m_In));
    return !data.empty() && DecodeJpeg(data, m_Rest.Height(), m_Row, [this] { Emit(); });
}

bool RectDecoder::DecodeBasic(uint8_t control) {
    const auto filter = control & kFilterFollows ? static_cast<PieceFilter>(m_In.U8()) : PieceFilter::Copy;
    size_t rowSize = m_Row.size() * m_Layout.Size();
    if (filter == PieceFilter::Palette) {
        if (!ReadPalette()) return false;
        // Two colours take one bit a pixel, more take a byte.
        rowSize = m_Palette.size() == 2 ? BitmapRowSize(m_Row.size()) : m_Row.size();
    } else if (filter == PieceFilter::Gradient) {
        m_Gradient.emplace(m_Format, m_Row.size());
    } else if (filter != PieceFilter::Copy) {
        return false;
    }

    // The size is that of the filtered rows. Below the limit they come as they are, with no length
    // before them and no zlib stream.
    const size_t size = rowSize * m_Rest.Height();
    if (size < kMinDeflatedSize) return FilterRows(m_In.Take(size), rowSize);
    std::optional<Inflater>& stream = m_Streams[(control >> 4) % kStreamCount];
    return InflateRows(stream ? *stream : stream.emplace(), rowSize);
}

bool RectDecoder::ReadPalette() {
    // The byte holds the count less one: 255 means 256 colours, and 0, a single colour, is
    // refused.
    m_Palette.resize(m_In.U8() + 1);
    if (m_Palette.size() < 2) return false;
    const ByteView data = m_In.Take(m_Palette.size() * m_Layout.Size());
    if (m_In.Ok()) m_Layout.LoadColours(data, m_Palette);
    return m_In.Ok();
}

bool RectDecoder::InflateRows(Inflater& stream, size_t rowSize) {
    size_t remaining = ReadCompactLength(m_In);
    if (remaining == 0) return false;
    // At least one whole row must fit, or it could not be completed.
    m_Inflated.resize(std::max({kInflatedPortion, rowSize, m_Inflated.size()}));
    size_t filled = 0;
    while (remaining > 0) {
        ByteView input = m_In.Take(std::min(remaining, kInputPortion));
        if (!m_In.Ok()) return false;
        remaining -= input.size();
        std::span<uint8_t> room;
        // A full buffer may mean that zlib still holds output, so the loop goes round again until
        // some room is left. Whole rows go on to `FilterRows`, and the beginning of a cut one
        // moves to the front: with rows of 300 bytes, 65536 bytes give 218 rows and leave 136
        // bytes for the next round.
        do {
            room = std::span(m_Inflated).subspan(filled);
            if (!stream.Inflate(input, room)) return false;
            const ByteView inflated = ByteView(m_Inflated).first(m_Inflated.size() - room.size());
            filled = inflated.size() % rowSize;
            if (!FilterRows(inflated.first(inflated.size() - filled), rowSize)) return false;
            if (filled < inflated.size()) std::ranges::copy(inflated.last(filled), m_Inflated.begin());
        } while (room.empty());
    }
    return true;
}

bool RectDecoder::FilterRows(ByteView data, size_t rowSize) {
    for (; !data.empty(); data = data.subspan(rowSize)) {
        if (m_Rest.IsEmpty() || !FilterRow(data.first(rowSize))) return false;
        Emit();
    }
    return true;
}

bool RectDecoder::FilterRow(ByteView data) {
    // The gradient is undone on the format's own channel values, which is why the change to
    // 0xFFRRGGBB comes after it.
    if (m_Gradient) {
        m_Layout.Load(data, m_Row);
        m_Gradient->Undo(m_Row);
        for (uint32_t& pixel : m_Row)
            pixel = m_Format.ColourOf(pixel);
    } else if (m_Palette.empty()) {
        m_Layout.LoadColours(data, m_Row);
    } else {
        for (size_t x = 0; x < m_Row.size(); ++x) {
            const size_t index = m_Palette.size() == 2 ? BitAt(data, x) : data[x];
            if (index >= m_Palette.size()) return false;
            m_Row[x] = m_Palette[index];
        }
    }
    return true;
}

}  // namespace ilumerio::sharing
