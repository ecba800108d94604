/*
 * Turns an area of a captured image into finished rectangles for the sink, each in the cheapest
 * form that suits its content. Encode looks for large areas of one colour, sends them as fills,
 * and calls itself for what lies around them. The remainder is cut into pieces by the compress
 * level, and the number of colours and the smoothness of each piece decide between fill, palette,
 * gradient, JPEG and full colour. The methods share the scratch buffers, so their order matters:
 * the piece stays in m_Pixels while its rectangle grows in m_Out. The deflaters alone carry data
 * from one rectangle to the next.
 */
#include "sharing/encoding/CompressedEncoder.h"

#include "sharing/encoding/Jpeg.h"

namespace ilumerio::sharing {
namespace {

/// The roughness below which a piece counts as smooth.
struct Threshold {
    int plain;
    int packed;
};

// One row of limits for each compress level. The gradient threshold and minSmoothPixels count only
// while the viewer has set no quality level.
struct CompressLevel {
    int maxPiecePixels;
    int maxPieceWidth;
    int minTwoColourPixels;
    int minSmoothPixels;
    int paletteZlib;  ///< Also for two colours.
    int fullColourZlib;
    int gradientZlib;
    Threshold gradient;
    int pixelsPerColour;  ///< A palette pays only with at least this many.
};

// The index is the level. In the first five rows the gradient threshold is 0, which no roughness
// of 0 or more falls below, so those levels do not use the gradient filter.
constexpr CompressLevel kCompressLevels[kMaxLevel + 1] = {
    {512, 32, 6, 65536, 0, 0, 0, {0, 0}, 4},          {2048, 128, 6, 65536, 1, 1, 0, {0, 0}, 8},
    {6144, 256, 8, 65536, 3, 2, 0, {0, 0}, 24},       {10240, 1024, 12, 65536, 5, 3, 0, {0, 0}, 32},
    {16384, 2048, 12, 65536, 6, 4, 0, {0, 0}, 32},    {32768, 2048, 12, 4096, 7, 5, 4, {150, 380}, 32},
    {65536, 2048, 16, 4096, 7, 6, 4, {170, 420}, 48}, {65536, 2048, 16, 4096, 8, 7, 5, {180, 450}, 64},
    {65536, 2048, 32, 8192, 9, 8, 6, {190, 475}, 64}, {65536, 2048, 32, 8192, 9, 9, 6, {200, 500}, 96}};

struct QualityLevel {
    int jpegQuality;
    Threshold threshold;
};

constexpr QualityLevel kQualityLevels[kMaxLevel + 1] = {
    {5, {10000, 23000}}, {10, {8000, 18000}}, {15, {6500, 15000}}, {25, {5000, 12000}}, {37, {4000, 10000}},
    {50, {3000, 8000}},  {60, {2000, 5000}},  {70, {1000, 2500}},  {75, {500, 1200}},   {80, {200, 500}}};

constexpr int kMinSolidSearchPixels = 4096;
constexpr int kMinJpegPixels = 4096;
constexpr int kMinSmoothSide = 8;

// Up to this quality level, a smooth piece with a palette of more colours than this goes as JPEG too.
constexpr int kLowQuality = 3;
constexpr size_t kManyColours = 96;

// Levels are consecutive encoding numbers, so the distance from the first is the level. Anything
// outside 0 to kMaxLevel is some other encoding and gives none.
std::optional<int> LevelOf(Encoding encoding, Encoding first) {
    const int64_t level = static_cast<int64_t>(encoding) - static_cast<int64_t>(first);
    return level >= 0 && level <= kMaxLevel ? std::optional<int>(level) : std::nullopt;
}

// The area must not be empty, or this divides by zero. At level 1, with 2048 pixels and a width of
// 128, a wide area gets 16 rows and one that is 32 wide gets 64. In the table the pixels are at
// least the width, so the result is at least 1.
int RowsPerPiece(const CompressLevel& level, const Rect& area) {
    return level.maxPiecePixels / std::min(level.maxPieceWidth, area.Width());
}

}  // namespace

bool EncoderSettings::SetEncodings(std::span<const Encoding> encodings) {
    const auto has = [&](Encoding encoding) { return std::ranges::count(encodings, encoding) > 0; };
    *this = {.format = format,
             .xCursor = has(Encoding::XCursor),
             .richCursor = has(Encoding::RichCursor),
             .lastRect = has(Encoding::LastRect)};
    // Pointer positions are of use only to a viewer that draws the cursor itself, so they need a
    // cursor encoding as well.
    pointerPos = has(Encoding::PointerPos) && (xCursor || richCursor);
    // When the list holds several levels of a kind, the last one wins.
    for (const Encoding encoding : encodings) {
        if (const auto level = LevelOf(encoding, Encoding::CompressLevel)) compressLevel = *level;
        if (const auto level = LevelOf(encoding, Encoding::QualityLevel)) quality = level;
    }
    return has(Encoding::Compressed);
}

void CompressedEncoder::Configure(const EncoderSettings& settings) {
    // The zlib streams are left alone, since the viewer's side of them goes on as well.
    if (settings.format != m_Settings.format) m_Translator = PixelTranslator(settings.format);
    m_Settings = settings;
}

void CompressedEncoder::Encode(const Image& source, Rect area) {
    if (area.IsEmpty()) return;
    if (!m_Settings.lastRect || area.Area() < kMinSolidSearchPixels) return EncodePlain(source, area);

    const int rows = RowsPerPiece(kCompressLevels[m_Settings.compressLevel], area);
    for (int y = area.top; y < area.bottom;) {
        // No solid area was found in this strip, so a full piece height of it can go out now. The
        // strip ends at or above y and thus stays within the area.
        if (y - area.top >= rows) {
            EncodePlain(source, Rect::At(area.left, area.top, area.Width(), rows));
            area.top += rows;
        }
        const std::optional<Rect> solid = FindSolidArea(source, area, y);
        if (!solid) {
            y += kSolidTileSide;
            continue;
        }
        // The parts above, left and right of the fill are searched in turn, and empty ones return
        // at once. With an area of 200 by 100 and a solid part from (64, 32) to (128, 64), these
        // are rows 0 to 31, then columns 0 to 63 and 128 to 199 of rows 32 to 63. The loop goes on
        // at row 64.
        Encode(source, {area.left, area.top, area.right, solid->top});
        Encode(source, {area.left, solid->top, solid->left, solid->bottom});
        EncodeFill(source, *solid);
        Encode(source, {solid->right, solid->top, area.right, solid->bottom});
        y = area.top = solid->bottom;
    }
    // The area is empty by now if a solid part reached its bottom. The width is still that of the
    // start, so the row count can be computed and no piece is sent.
    EncodePlain(source, area);
}

void CompressedEncoder::EncodePlain(const Image& source, const Rect& area) {
    const CompressLevel& level = kCompressLevels[m_Settings.compressLevel];
    const int rows = RowsPerPiece(level, area);
    for (int y = area.top; y < area.bottom; y += rows) {
        for (int x = area.left; x < area.right; x += level.maxPieceWidth)
            EncodePiece(source, Rect::At(x, y, level.maxPieceWidth, rows).CutTo(area));
    }
}

// The caller vouches that the area has one colour, so its first pixel stands for all. This
// overwrites m_Pixels and m_Out, and uses no zlib stream.
void CompressedEncoder::EncodeFill(const Image& source, const Rect& area) {
    m_Translator.Translate(source, Rect::At(area.left, area.top, 1, 1), m_Pixels);
    m_Out.Clear();
    RectHeader{area, Encoding::Compressed}.Write(m_Out);
    m_Out.U8(kFillControl);
    WritePixels(m_Pixels, PixelLayout::Compressed(Format()));
    m_Sink(m_Out.View());
}

void CompressedEncoder::EncodePiece(const Image& source, const Rect& area) {
    const CompressLevel& level = kCompressLevels[m_Settings.compressLevel];
    // At level 6, which asks for 48 pixels per colour, a piece of 4096 pixels may have 85 colours.
    // One of 20 pixels gets 0 by the division but 2 by the minimum of 16, and one of 10 pixels
    // gets 1, so that it can still become a fill.
    int limit = std::max(area.Area() / level.pixelsPerColour, area.Area() >= level.minTwoColourPixels ? 2 : 1);
    // With pixels of one byte, an index would be as long as the pixel, so only the bitmap of two
    // colours saves anything.
    if (Format().bitsPerPixel == 8) limit = std::min(limit, 2);
    m_Translator.Translate(source, area, m_Pixels);
    m_Palette.Count(m_Pixels, limit);
    if (m_Palette.Colours().size() == 1) return EncodeFill(source, area);

    m_Out.Clear();
    RectHeader{area, Encoding::Compressed}.Write(m_Out);
    if (!WritePiece(area)) {
        // The gradient filter changes m_Pixels in place, so the raw form needs them translated
        // anew. The half-written rectangle is dropped.
        m_Translator.Translate(source, area, m_Pixels);
        m_Out.Clear();
        RectHeader{area, Encoding::Raw}.Write(m_Out);
        WritePixels(m_Pixels, PixelLayout::Plain(Format()));
    }
    m_Sink(m_Out.View());
}

bool CompressedEncoder::IsSmooth(const Rect& area) const {
    const CompressLevel& level = kCompressLevels[m_Settings.compressLevel];
    const std::optional<int> quality = m_Settings.quality;
    if (Format().bitsPerPixel == 8 || std::min(area.Width(), area.Height()) < kMinSmoothSide) return false;
    if (area.Area() < (quality ? kMinJpegPixels : level.minSmoothPixels)) return false;
    // With a quality level the question is whether JPEG suits the piece, without one whether the
    // gradient filter does.
    const Threshold threshold = quality ? kQualityLevels[*quality].threshold : level.gradient;
    const auto roughness = MeasureRoughness(m_Pixels, area.Width(), Format());
    return roughness && *roughness < (Format().IsPacked() ? threshold.packed : threshold.plain);
}

bool CompressedEncoder::WritePiece(const Rect& area) {
    const size_t colours = m_Palette.Colours().size();
    if (colours == 0) {
        if (!IsSmooth(area)) return WriteFullColour();
        return m_Settings.quality ? WriteJpeg(area) : WriteGradient(area);
    }
    // No quality level counts as the highest, which keeps the piece lossless and ensures that
    // WriteJpeg finds a quality set.
    const bool lossy = colours > kManyColours && m_Settings.quality.value_or(kMaxLevel) <= kLowQuality;
    return lossy && IsSmooth(area) ? WriteJpeg(area) : WritePalette(area);
}

bool CompressedEncoder::WritePalette(const Rect& area) {
    const std::vector<uint32_t>& colours = m_Palette.Colours();
    const Stream stream = colours.size() == 2 ? Stream::TwoColours : Stream::Palette;
    WriteControl(stream, PieceFilter::Palette);
    // The count is sent less one, so that 256 colours would still fit the byte.
    m_Out.U8(colours.size() - 1);
    WritePixels(colours, PixelLayout::Compressed(Format()));

    m_Data.clear();
    if (stream == Stream::TwoColours) {
        // The first colour of the palette becomes bit 0 and the second bit 1.
        AppendBitmap(m_Pixels, area.Width(), m_Data,
                     [background = colours[0]](uint32_t pixel) { return pixel != background; });
    } else {
        m_Data.resize(m_Pixels.size());
        for (size_t i = 0; i < m_Pixels.size(); ++i)
            m_Data[i] = i > 0 && m_Pixels[i] == m_Pixels[i - 1] ? m_Data[i - 1] : m_Palette.IndexOf(m_Pixels[i]);
    }
    return WriteData(stream, kCompressLevels[m_Settings.compressLevel].paletteZlib);
}

bool CompressedEncoder::WriteFullColour() {
    WriteControl(Stream::FullColour, PieceFilter::Copy);
    m_Data.clear();
    PixelLayout::Compressed(Format()).Append(m_Pixels, m_Data);
    return WriteData(Stream::FullColour, kCompressLevels[m_Settings.compressLevel].fullColourZlib);
}

bool CompressedEncoder::WriteGradient(const Rect& area) {
    WriteControl(Stream::Gradient, PieceFilter::Gradient);
    // One filter serves the whole piece, as it remembers the row above. The rows must therefore go
    // through it from the top down.
    GradientFilter filter(Format(), area.Width());
    for (size_t row = 0; row < m_Pixels.size(); row += area.Width())
        filter.Apply(std::span(m_Pixels).subspan(row, area.Width()));
    m_Data.clear();
    PixelLayout::Compressed(Format()).Append(m_Pixels, m_Data);
    return WriteData(Stream::Gradient, kCompressLevels[m_Settings.compressLevel].gradientZlib);
}

bool CompressedEncoder::WriteJpeg(const Rect& area) {
    std::span<const uint32_t> colours = m_Pixels;
    if (Format().channels != PixelFormat().channels) {
        m_Colours.resize(m_Pixels.size());
        std::ranges::transform(m_Pixels, m_Colours.begin(),
                               [this](uint32_t pixel) { return Format().ColourOf(pixel); });
        colours = m_Colours;
    }
    const int quality = kQualityLevels[*m_Settings.quality].jpegQuality;
    // No more than the same pixels would take in full colour.
    const size_t limit = m_Pixels.size() * 3;
    const std::optional<ByteView> image = EncodeJpeg(colours, area.Width(), quality, limit, m_JpegBuffer);
    // So far only the header is in m_Out, so the piece can still take the full colour form.
    if (!image) return WriteFullColour();
    WriteCompactLength(m_Out.U8(kJpegControl), image->size());
    m_Out.Append(*image);
    return true;
}

bool CompressedEncoder::WriteData(Stream stream, int level) {
    // Such short data bypasses the deflater and leaves its stream as it was. The reader knows the
    // size from the piece's dimensions and so needs no length.
    if (m_Data.size() < kMinDeflatedSize) {
        m_Out.Append(m_Data);
        return true;
    }
    Deflater& deflater = m_Streams[static_cast<size_t>(stream)];
    if (!deflater.Deflate(m_Data, level, stream == Stream::Gradient, m_Compressed)) return false;
    WriteCompactLength(m_Out, m_Compressed.size());
    m_Out.Append(m_Compressed);
    return true;
}

// For Stream::Palette this gives 0x20 | 0x40 = 0x60 and then the filter byte 1, for full colour
// the single byte 0x00. Bits 0 to 3 stay 0, so no stream is ever reset.
void CompressedEncoder::WriteControl(Stream stream, PieceFilter filter) {
    const bool filtered = filter != PieceFilter::Copy;
    m_Out.U8(static_cast<uint8_t>(stream) << 4 | (filtered ? kFilterFollows : 0));
    if (filtered) m_Out.U8(static_cast<uint8_t>(filter));
}

// Writes the pixels uncompressed. It overwrites m_Data, so callers must use it before they gather
// their own data there.
void CompressedEncoder::WritePixels(std::span<const uint32_t> pixels, const PixelLayout& layout) {
    m_Data.clear();
    layout.Append(pixels, m_Data);
    m_Out.Append(m_Data);
}

}  // namespace ilumerio::sharing
