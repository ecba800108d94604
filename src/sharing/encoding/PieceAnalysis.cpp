#include "sharing/encoding/PieceAnalysis.h"

#include <cstdlib>

namespace ilumerio::sharing {
namespace {

constexpr int kMinSolidPixels = 2048;
constexpr int kSampleRun = 7;

using StepCounts = std::array<int64_t, 256>;

/// Returns the number of samples. In a packed format each of them counts once for every channel.
/// `stepOf(one, other, channel)` is the difference of the pixels in a channel.
template <typename StepOf>
int64_t SampleSteps(std::span<const uint32_t> pixels, int width, bool packed, StepOf stepOf, StepCounts& steps) {
    const int height = static_cast<int>(pixels.size()) / width;
    int64_t samples = 0;
    for (Point start; start.x < width && start.y<height; width> height ? start.x += height : start.y += width) {
        for (int d = 0; d < height - start.y && d < width - start.x - kSampleRun; ++d) {
            const uint32_t* run = &pixels[(start.y + d) * width + start.x + d];
            for (int i = 0; i < kSampleRun; ++i, ++samples) {
                int sum = 0;
                for (int channel = 0; channel < 3; ++channel) {
                    const int step = stepOf(run[i + 1], run[i], channel);
                    if (packed) ++steps[step];
                    sum += step;
                }
                if (!packed) ++steps[std::min(sum, 255)];
            }
        }
    }
    return samples;
}

int64_t SampleSteps(std::span<const uint32_t> pixels, int width, const PixelFormat& format, StepCounts& steps) {
    // The usual format's shifts, known here, make this a quarter faster.
    if (format.channels == PixelFormat().channels) {
        const auto stepOf = [](uint32_t one, uint32_t other, int channel) {
            const int shift = 16 - 8 * channel;
            return std::abs(static_cast<int>(one >> shift & 0xFF) - static_cast<int>(other >> shift & 0xFF));
        };
        return SampleSteps(pixels, width, true, stepOf, steps);
    }
    const auto stepOf = [&channels = format.channels](uint32_t one, uint32_t other, int channel) {
        return std::abs(channels[channel].Of(one) - channels[channel].Of(other));
    };
    return SampleSteps(pixels, width, format.IsPacked(), stepOf, steps);
}

bool IsSolid(const Image& image, const Rect& area, uint32_t colour) {
    for (int y = area.top; y < area.bottom; ++y) {
        const auto differs = [colour](uint32_t pixel) { return pixel != colour; };
        if (std::any_of(image.At(area.left, y), image.At(area.right, y), differs)) return false;
    }
    return true;
}

/// The largest area of whole tiles that has the colour and the corner of `rest`.
Rect BestSolidArea(const Image& image, const Rect& rest, uint32_t colour) {
    Rect best;
    int limit = rest.right;
    for (int y = rest.top; y < rest.bottom && limit > rest.left; y += kSolidTileSide) {
        const int bottom = std::min(y + kSolidTileSide, rest.bottom);
        int right = rest.left;
        while (right < limit && IsSolid(image, {right, y, std::min(right + kSolidTileSide, limit), bottom}, colour))
            right = std::min(right + kSolidTileSide, limit);
        limit = right;
        if (const Rect area{rest.left, rest.top, right, bottom}; area.Area() > best.Area()) best = area;
    }
    return best;
}

Rect Extended(const Image& image, Rect area, const Rect& within, uint32_t colour) {
    const auto joins = [&](const Rect& line) { return within.Contains(line) && IsSolid(image, line, colour); };
    while (joins({area.left, area.top - 1, area.right, area.top}))
        --area.top;
    while (joins({area.left, area.bottom, area.right, area.bottom + 1}))
        ++area.bottom;
    while (joins({area.left - 1, area.top, area.left, area.bottom}))
        --area.left;
    while (joins({area.right, area.top, area.right + 1, area.bottom}))
        ++area.right;
    return area;
}

}  // namespace

size_t PiecePalette::SlotOf(uint32_t colour) const {
    size_t slot = colour * 0x9E3779B1U >> (32 - kSlotBits);
    while (m_Slots[slot].count != 0 && m_Slots[slot].colour != colour)
        slot = (slot + 1) % m_Slots.size();
    return slot;
}

void PiecePalette::Count(std::span<const uint32_t> pixels, size_t limit) {
    m_Slots.fill({});
    m_Colours.clear();
    for (auto run = pixels.begin(); run != pixels.end();) {
        const uint32_t colour = *run;
        const auto end = std::find_if(run, pixels.end(), [colour](uint32_t pixel) { return pixel != colour; });
        Slot& slot = m_Slots[SlotOf(colour)];
        if (slot.count == 0) {
            if (m_Colours.size() >= std::min(limit, kMaxColours)) return m_Colours.clear();
            slot.colour = colour;
            m_Colours.push_back(colour);
        }
        slot.count += end - run;
        run = end;
    }
    std::ranges::stable_sort(m_Colours, std::greater(),
                             [this](uint32_t colour) { return m_Slots[SlotOf(colour)].count; });
    for (size_t i = 0; i < m_Colours.size(); ++i)
        m_Slots[SlotOf(m_Colours[i])].index = static_cast<uint8_t>(i);
}

std::optional<int64_t> MeasureRoughness(std::span<const uint32_t> pixels, int width, const PixelFormat& format) {
    StepCounts steps{};
    const int64_t samples = SampleSteps(pixels, width, format, steps);
    if (samples == 0) return std::nullopt;
    const bool packed = format.IsPacked();
    if (packed ? steps[0] * 33 / samples >= 95 : (steps[0] + steps[1]) * 100 / samples >= 90) return std::nullopt;

    int64_t error = 0;
    for (int step = 1; step < std::ssize(steps); ++step) {
        if (step <= kSampleRun && (steps[step] == 0 || steps[step] > 2 * steps[step - 1])) return std::nullopt;
        error += steps[step] * step * step;
    }
    return error / (samples * (packed ? 3 : 1) - steps[0]);
}

std::optional<Rect> FindSolidArea(const Image& image, const Rect& within, int top) {
    for (int x = within.left; x < within.right; x += kSolidTileSide) {
        const uint32_t colour = *image.At(x, top);
        const Rect area = BestSolidArea(image, {x, top, within.right, within.bottom}, colour);
        if (area == within || area.Area() >= kMinSolidPixels) return Extended(image, area, within, colour);
    }
    return std::nullopt;
}

}  // namespace ilumerio::sharing
