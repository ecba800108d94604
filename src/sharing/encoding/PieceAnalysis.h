#pragma once

#include "sharing/protocol/Protocol.h"

/// What the encoder finds out about pixels before it chooses how to send them.
namespace ilumerio::sharing {

/// The colours of a piece, the most frequent first.
class PiecePalette {
public:
    static constexpr size_t kMaxColours = 256;

    /// Leaves the palette empty when there are more colours than `limit`.
    void Count(std::span<const uint32_t> pixels, size_t limit);

    const std::vector<uint32_t>& Colours() const { return m_Colours; }
    uint8_t IndexOf(uint32_t colour) const { return m_Slots[SlotOf(colour)].index; }

private:
    static constexpr int kSlotBits = 10;

    struct Slot {
        uint32_t colour = 0;
        uint32_t count = 0;  ///< 0 in a free slot.
        uint8_t index = 0;
    };

    size_t SlotOf(uint32_t colour) const;

    std::array<Slot, 1 << kSlotBits> m_Slots{};
    std::vector<uint32_t> m_Colours;
};

/// The mean square of the steps between neighbours, sampled along diagonals. Empty unless the steps are distributed
/// as in a photograph: the small ones frequent, and not nearly all of them zero.
std::optional<int64_t> MeasureRoughness(std::span<const uint32_t> pixels, int width, const PixelFormat& format);

/// A large area of one colour inside `within` that starts in the row of tiles at `top`, if there is one.
std::optional<Rect> FindSolidArea(const Image& image, const Rect& within, int top);

inline constexpr int kSolidTileSide = 16;

}  // namespace ilumerio::sharing
