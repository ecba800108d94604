/*
 * Copies an area of a captured image and maps its pixels to the client's format through one table
 * per channel, filled by the constructor.
 */
#include "sharing/encoding/PixelTranslator.h"

namespace ilumerio::sharing {
namespace {

constexpr PixelFormat kBgr233{.bitsPerPixel = 8, .depth = 8, .channels = {{{7, 0}, {7, 3}, {3, 6}}}};

}  // namespace

PixelTranslator::PixelTranslator(const PixelFormat& client) : m_Format(client.trueColour ? client : kBgr233) {
    for (size_t i = 0; i < m_Tables.size(); ++i) {
        const PixelFormat::Channel channel = m_Format.channels[i];
        // Scales 0-255 to the channel's range, where the 127 rounds to the nearest: for a maximum
        // of 7, 128 gives 1023 / 255 = 4.
        for (uint32_t value = 0; value < m_Tables[i].size(); ++value)
            m_Tables[i][value] = (value * channel.maximum + 127) / 255 << channel.shift;
    }
}

void PixelTranslator::Translate(const Image& source, const Rect& area, std::vector<uint32_t>& pixels) const {
    pixels.clear();
    for (int y = area.top; y < area.bottom; ++y)
        pixels.insert(pixels.end(), source.At(area.left, y), source.At(area.right, y));
    // With the default channels the pixels stay as they were copied, top byte included.
    if (m_Format.channels == PixelFormat().channels) return;
    for (uint32_t& pixel : pixels)
        pixel = m_Tables[0][pixel >> 16 & 0xFF] | m_Tables[1][pixel >> 8 & 0xFF] | m_Tables[2][pixel & 0xFF];
}

std::vector<uint32_t> PixelTranslator::GetColourMap() {
    std::vector<uint32_t> colours(256);
    // The index is the pixel value itself: 7 is full red, 0xFFFF0000.
    for (uint32_t pixel = 0; pixel < colours.size(); ++pixel)
        colours[pixel] = kBgr233.ColourOf(pixel);
    return colours;
}

}  // namespace ilumerio::sharing
