#pragma once

#include <array>

#include "xUtil/ByteReader.h"
#include "xUtil/ByteWriter.h"

namespace ilumerio::sharing {

/// How a pixel holds its colour. The default is the format in which the screen is captured.
struct PixelFormat {
    static constexpr size_t kSize = 16;

    struct Channel {
        uint16_t maximum = 0;
        uint8_t shift = 0;

        int Of(uint32_t pixel) const { return static_cast<int>(pixel >> shift & maximum); }
        bool operator==(const Channel&) const = default;
    };

    uint8_t bitsPerPixel = 32;
    uint8_t depth = 24;
    bool bigEndian = false;
    bool trueColour = true;
    std::array<Channel, 3> channels{{{255, 16}, {255, 8}, {255, 0}}};  ///< Red, green, blue.

    static PixelFormat Decode(ByteReader& reader);
    void Encode(ByteWriter& writer) const;

    /// The other operations need a usable true-colour format.
    bool IsUsable() const;

    size_t BytesPerPixel() const { return bitsPerPixel / 8; }

    /// The compressed encoding sends such pixels as three bytes: red, green, blue.
    bool IsPacked() const;

    /// To 0xFFRRGGBB.
    uint32_t ColourOf(uint32_t pixel) const;

    bool operator==(const PixelFormat&) const = default;
};

/// Puts pixels into bytes and takes them out again.
class PixelLayout {
public:
    static PixelLayout Plain(const PixelFormat& format) { return {format, false}; }
    static PixelLayout Compressed(const PixelFormat& format) { return {format, format.IsPacked()}; }

    size_t Size() const { return m_Packed ? 3 : m_Format.BytesPerPixel(); }

    void Append(std::span<const uint32_t> pixels, Bytes& out) const;

    /// `bytes` holds at least as many pixels as `pixels`.
    void Load(ByteView bytes, std::span<uint32_t> pixels) const;

    /// The same, as 0xFFRRGGBB.
    void LoadColours(ByteView bytes, std::span<uint32_t> colours) const;

private:
    PixelLayout(const PixelFormat& format, bool packed);

    PixelFormat m_Format;
    bool m_Packed;
    std::array<uint8_t, 4> m_ByteShifts{};
};

}  // namespace ilumerio::sharing
