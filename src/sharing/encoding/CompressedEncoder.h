#pragma once

#include "sharing/encoding/CompressedFormat.h"
#include "sharing/encoding/PieceAnalysis.h"
#include "sharing/encoding/PixelTranslator.h"
#include "sharing/encoding/ZlibStreams.h"

namespace ilumerio::sharing {

/// What a viewer has asked for.
struct EncoderSettings {
    PixelFormat format;
    int compressLevel = kDefaultCompressLevel;
    std::optional<int> quality;  ///< Without one, nothing is lost.
    bool xCursor = false;
    bool richCursor = false;
    bool pointerPos = false;
    bool lastRect = false;

    /// Replaces all but the format. False when the list lacks `Encoding::Compressed`.
    bool SetEncodings(std::span<const Encoding> encodings);
};

/// Encodes one party's rectangles. Its zlib streams go on from each to the next, so every byte must reach the viewer.
class CompressedEncoder {
public:
    /// Takes each finished rectangle, with its header.
    using Sink = std::function<void(ByteView)>;

    explicit CompressedEncoder(Sink sink) : m_Sink(std::move(sink)) {}

    void Configure(const EncoderSettings& settings);

    /// Sends `area` of a captured image as any number of rectangles.
    void Encode(const Image& source, Rect area);

private:
    enum class Stream : uint8_t { FullColour = 0, TwoColours = 1, Palette = 2, Gradient = 3 };

    void EncodePlain(const Image& source, const Rect& area);
    void EncodePiece(const Image& source, const Rect& area);
    void EncodeFill(const Image& source, const Rect& area);
    bool IsSmooth(const Rect& area) const;

    // These go on from the header in `m_Out`, with the piece in `m_Pixels`. False when compression failed.
    bool WritePiece(const Rect& area);
    bool WritePalette(const Rect& area);
    bool WriteFullColour();
    bool WriteGradient(const Rect& area);
    bool WriteJpeg(const Rect& area);
    bool WriteData(Stream stream, int level);

    void WriteControl(Stream stream, PieceFilter filter);
    void WritePixels(std::span<const uint32_t> pixels, const PixelLayout& layout);
    const PixelFormat& Format() const { return m_Translator.Format(); }

    const Sink m_Sink;
    EncoderSettings m_Settings;
    PixelTranslator m_Translator{m_Settings.format};
    std::array<Deflater, kStreamCount> m_Streams;
    PiecePalette m_Palette;

    // Kept only for their memory.
    std::vector<uint32_t> m_Pixels;
    std::vector<uint32_t> m_Colours;  ///< Those of `m_Pixels`, for JPEG, where their format is not 0xRRGGBB.
    Bytes m_Data;
    Bytes m_Compressed;
    Bytes m_JpegBuffer;
    ByteWriter m_Out;
};

}  // namespace ilumerio::sharing
