/*
 * Keeps the last captured screen and the display as last sent, and moves pixels from the first to
 * the second. `SampleRow` gives display rows from the capture, averaged where the viewport is
 * scaled; `CompareTiles` copies where tiles differ, `CopyToBack` a region without comparing. A
 * caller fills the capture buffer first, and after a `CopyToBack` must capture again before
 * comparing.
 */
#include "sharing/server/ServerFramebuffer.h"

#include <cstring>

namespace ilumerio::sharing {
namespace {

constexpr int kTileSide = 32;
constexpr uint32_t kNeverCaptured = desktop::kOpaque;

// `block` must not be empty, as its area divides. Channels are rounded down and the top byte comes
// out zero: 0x10 and 0x21 average to 0x18.
uint32_t Average(const Image& image, const Rect& block) {
    uint64_t red = 0;
    uint64_t green = 0;
    uint64_t blue = 0;
    for (int y = block.top; y < block.bottom; ++y) {
        for (const uint32_t pixel : std::span(image.At(block.left, y), block.Width())) {
            red += pixel >> 16 & 0xFF;
            green += pixel >> 8 & 0xFF;
            blue += pixel & 0xFF;
        }
    }
    return red / block.Area() << 16 | green / block.Area() << 8 | blue / block.Area();
}

}  // namespace

ServerFramebuffer::ServerFramebuffer(const Rect& screen)
    : m_Viewport{screen, screen},
      m_Capture(screen.Width(), screen.Height()),
      m_Back(screen.Width(), screen.Height(), kNeverCaptured) {}

void ServerFramebuffer::SetViewport(const Viewport& viewport) {
    if (viewport == m_Viewport) return;
    m_Viewport = viewport;
    if (m_Back.width == viewport.display.Width() && m_Back.height == viewport.display.Height()) {
        // The size is the same, so the memory is used again.
        m_Back.Fill(m_Back.Bounds(), kNeverCaptured);
    } else {
        m_Back = Image(viewport.display.Width(), viewport.display.Height(), kNeverCaptured);
    }
}

std::span<const uint32_t> ServerFramebuffer::SampleRow(Point start, int width) {
    if (!m_Viewport.IsScaled()) {
        // A view straight into the capture, without a copy.
        return {m_Capture.At(m_Viewport.area.left + start.x, m_Viewport.area.top + start.y),
                static_cast<size_t>(width)};
    }
    m_ScaledRow.resize(width);
    for (int x = 0; x < width; ++x)
        m_ScaledRow[x] = Average(m_Capture, m_Viewport.SourceOf(Rect::At(start.x + x, start.y, 1, 1)));
    return m_ScaledRow;
}

void ServerFramebuffer::CopyToBack(const ScreenRegion& area) {
    // The whole screen, unscaled, is the capture as it stands: the two buffers change places instead.
    const Rect display = m_Viewport.display;
    // Needs `area` to cover the display, since a swap cannot leave parts of the back buffer as
    // they were.
    if (!m_Viewport.IsScaled() && m_Viewport.area == m_Capture.Bounds() &&
        ScreenRegion(display).Subtract(area).IsEmpty()) {
        std::swap(m_Capture.pixels, m_Back.pixels);
        return;
    }
    for (const Rect& part : area.GetRects())
        CopyToBack(part);
}

void ServerFramebuffer::CopyToBack(const Rect& area) {
    for (int y = area.top; y < area.bottom; ++y) {
        const std::span<const uint32_t> row = SampleRow({area.left, y}, area.Width());
        std::memcpy(m_Back.At(area.left, y), row.data(), row.size_bytes());
    }
}

void ServerFramebuffer::CompareTiles(const Rect& area, ScreenRegion& changed) {
    for (int top = area.top; top < area.bottom; top += kTileSide) {
        ScreenRegion band;
        for (int left = area.left; left < area.right; left += kTileSide) {
            // An area 70 wide gives tiles of 32, 32 and 6.
            const Rect tile = Rect::At(left, top, kTileSide, kTileSide).CutTo(area);
            for (int y = tile.top; y < tile.bottom; ++y) {
                const std::span<const uint32_t> row = SampleRow({left, y}, tile.Width());
                if (std::equal(row.data(), row.data() + row.size(), m_Back.At(left, y))) continue;
                // The rows above matched, so copying starts at this one. It may overwrite `row`,
                // which can lie in the scaled buffer, so the tile is finished here.
                CopyToBack({left, y, tile.right, tile.bottom});
                band.AddRect(tile);
                break;
            }
        }
        changed.Union(band);
    }
}

}  // namespace ilumerio::sharing
