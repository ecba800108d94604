#pragma once

#include <cstdint>
#include <vector>

#include "platform/desktop/Rect.h"

namespace ilumerio::desktop {

/// Rows of 0xAARRGGBB, top first, without gaps. The screen's pixels have an alpha of 0.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Image() = default;
    Image(int columns, int rows, uint32_t colour = 0)
        : width(columns), height(rows), pixels(static_cast<size_t>(columns) * rows, colour) {}

    Rect Bounds() const { return {0, 0, width, height}; }
    uint32_t* At(int x, int y) { return pixels.data() + static_cast<size_t>(y) * width + x; }
    const uint32_t* At(int x, int y) const { return pixels.data() + static_cast<size_t>(y) * width + x; }

    void Fill(const Rect& area, uint32_t colour) {
        for (int y = area.top; y < area.bottom; ++y)
            std::fill_n(At(area.left, y), area.Width(), colour);
    }
};

inline constexpr uint32_t kOpaque = 0xFF000000;

/// Each pixel is either `kOpaque` with a colour, or 0.
struct CursorImage {
    Image image;
    Point hotSpot;

    Rect PlaceAt(Point pointer) const {
        return Rect::At(pointer.x - hotSpot.x, pointer.y - hotSpot.y, image.width, image.height);
    }

    /// Touches nothing outside `clip`, and leaves the target's alpha as it is.
    void Draw(Image& target, Point pointer, const Rect& clip) const {
        const Rect place = PlaceAt(pointer);
        const Rect area = place.CutTo(clip);
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                const uint32_t pixel = *image.At(x - place.left, y - place.top);
                if (pixel != 0) *target.At(x, y) = (*target.At(x, y) & kOpaque) | (pixel & ~kOpaque);
            }
        }
    }
};

}  // namespace ilumerio::desktop
