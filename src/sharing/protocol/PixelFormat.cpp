/*
 * Converts pixel formats to and from their 16 bytes on the wire, and pixels to and from bytes.
 * `Decode` accepts whatever it reads, so `IsUsable` has to pass before the rest is relied on.
 * `PixelLayout` works out one shift for each byte of a pixel when it is made, and `Append` and
 * `Load` both go by these shifts.
 */
#include "sharing/protocol/PixelFormat.h"

#include <bit>

namespace ilumerio::sharing {
namespace {

constexpr size_t kPadding = 3;

}  // namespace

PixelFormat PixelFormat::Decode(ByteReader& reader) {
    // Braces evaluate from left to right, so the fields are read in wire order.
    PixelFormat format{reader.U8(), reader.U8(), reader.U8() != 0, reader.U8() != 0};
    for (Channel& channel : format.channels)
        channel.maximum = reader.U16();
    for (Channel& channel : format.channels)
        channel.shift = reader.U8();
    reader.Skip(kPadding);
    return format;
}

void PixelFormat::Encode(ByteWriter& writer) const {
    writer.U8(bitsPerPixel).U8(depth).U8(bigEndian).U8(trueColour);
    for (const Channel& channel : channels)
        writer.U16(channel.maximum);
    for (const Channel& channel : channels)
        writer.U8(channel.shift);
    writer.Fill(kPadding);
}

bool PixelFormat::IsUsable() const {
    // The channels of a colour-map format go unchecked. Their maxima may be 0, by which `ColourOf`
    // would divide.
    if (!trueColour) return bitsPerPixel == 8;
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 32) return false;
    if (depth == 24 && bitsPerPixel < 32) return false;
    // A maximum of 31 passes, as 32 is a single bit, and with a shift of 11 it just fits 16 bits;
    // 30 does not pass. Zero needs its own test, since 0 + 1 is a single bit too.
    return std::ranges::all_of(channels, [this](const Channel& channel) {
        // Every step reads a channel as a mask, and the gradient filter wraps at it.
        return channel.maximum != 0 && std::has_single_bit(channel.maximum + 1u) &&
               channel.shift + static_cast<int>(std::bit_width(channel.maximum)) <= bitsPerPixel;
    });
}

bool PixelFormat::IsPacked() const {
    return depth == 24 && std::ranges::all_of(channels, [](const Channel& channel) { return channel.maximum == 255; });
}

uint32_t PixelFormat::ColourOf(uint32_t pixel) const {
    // Three shifts take the 0xFF to the top byte. Quotients are rounded down: 16 of 31 gives 4080
    // / 31 = 131.
    uint32_t colour = 0xFF;
    for (const Channel& channel : channels)
        colour = colour << 8 | channel.Of(pixel) * 255 / channel.maximum;
    return colour;
}

PixelLayout::PixelLayout(const PixelFormat& format, bool packed) : m_Format(format), m_Packed(packed) {
    // Unpacked, a 16-bit format gets the shifts 8 and 0 if big-endian, otherwise 0 and 8.
    for (size_t i = 0; i < Size(); ++i)
        m_ByteShifts[i] = packed ? format.channels[i].shift : 8 * (format.bigEndian ? Size() - 1 - i : i);
}

void PixelLayout::Append(std::span<const uint32_t> pixels, Bytes& out) const {
    const size_t size = Size();
    const auto shifts = m_ByteShifts;
    out.resize(out.size() + pixels.size() * size);
    // Found after the resize, which may move the buffer.
    uint8_t* next = out.data() + out.size() - pixels.size() * size;
    // Packed pixels are the usual case, and worth a loop that the compiler can unroll.
    if (size == 3) {
        for (const uint32_t pixel : pixels) {
            next[0] = static_cast<uint8_t>(pixel >> shifts[0]);
            next[1] = static_cast<uint8_t>(pixel >> shifts[1]);
            next[2] = static_cast<uint8_t>(pixel >> shifts[2]);
            next += 3;
        }
        return;
    }
    for (const uint32_t pixel : pixels) {
        for (size_t i = 0; i < size; ++i)
            *next++ = static_cast<uint8_t>(pixel >> shifts[i]);
    }
}

void PixelLayout::Load(ByteView bytes, std::span<uint32_t> pixels) const {
    const size_t size = Size();
    const uint8_t* next = bytes.data();
    for (uint32_t& pixel : pixels) {
        uint32_t value = 0;
        for (size_t i = 0; i < size; ++i)
            value |= uint32_t{*next++} << m_ByteShifts[i];
        pixel = value;
    }
}

void PixelLayout::LoadColours(ByteView bytes, std::span<uint32_t> colours) const {
    // Packed bytes are red, green and blue whatever the shifts: 10 20 30 in hex becomes
    // 0xFF102030.
    if (m_Packed) {
        for (size_t i = 0; i < colours.size(); ++i)
            colours[i] = 0xFF000000 | bytes[3 * i] << 16 | bytes[3 * i + 1] << 8 | bytes[3 * i + 2];
        return;
    }
    Load(bytes, colours);
    for (uint32_t& colour : colours)
        colour = m_Format.ColourOf(colour);
}

}  // namespace ilumerio::sharing
