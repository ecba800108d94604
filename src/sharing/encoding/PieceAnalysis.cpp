#include "sharing/encoding/PieceAnalysis.h"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace ilumerio::sharing {
namespace {

constexpr int kMinSolidPixels = 2048;
constexpr int kSampleRun = 7;

using StepCounts = std::array<int64_t, 256>;

/// Calls `sample(run)` for each run of `kSampleRun` + 1 pixels that starts on one of the diagonals, and returns how
/// many there were.
template <typename Sample>
int64_t ForEachRun(std::span<const uint32_t> pixels, int width, Sample sample) {
    const int height = static_cast<int>(pixels.size()) / width;
    const uint32_t* const first = pixels.data();
    int64_t runs = 0;
    for (Point start; start.x < width && start.y < height;) {
        for (int d = 0; d < height - start.y && d < width - start.x - kSampleRun; ++d, ++runs)
            sample(first + static_cast<ptrdiff_t>(start.y + d) * width + start.x + d);
        if (width > height) {
            start.x += height;
        } else {
            start.y += width;
        }
    }
    return runs;
}

/// Returns the number of samples. In a packed format each of them counts once for every channel.
int64_t SampleSteps(std::span<const uint32_t> pixels, int width, const PixelFormat& format, StepCounts& steps) {
    const auto channels = format.channels;
    const bool packed = format.IsPacked();
    const int64_t runs = ForEachRun(pixels, width, [&](const uint32_t* run) {
        for (int i = 0; i < kSampleRun; ++i) {
            int sum = 0;
            for (const PixelFormat::Channel& channel : channels) {
                const int step = std::abs(channel.Of(run[i + 1]) - channel.Of(run[i]));
                if (packed) ++steps[step];
                sum += step;
            }
            if (!packed) ++steps[std::min(sum, 255)];
        }
    });
    return runs * kSampleRun;
}

/// Sixteen bytes, four pixels of the usual format, that the processor takes at once.
using PixelBytes = uint8_t __attribute__((vector_size(16)));

PixelBytes LoadPixels(const uint32_t* pixels) {
    PixelBytes bytes;
    std::memcpy(&bytes, pixels, sizeof bytes);
    return bytes;
}

PixelBytes Distance(PixelBytes one, PixelBytes other) {
    const auto greater = std::bit_cast<PixelBytes>(one > other);
    return ((one - other) & greater) | ((other - one) & ~greater);
}

/// The same for the usual packed format, whose channels are bytes. This is most of the encoder's own work on a
/// photograph, so the steps of four pixels are taken at once, and each channel has counts of its own: a count is then
/// rarely raised before the raising of it just before is done.
int64_t SampleByteSteps(std::span<const uint32_t> pixels, int width, StepCounts& steps) {
    // The first byte of a pixel in memory that holds a channel.
    constexpr size_t kFirst = std::endian::native == std::endian::little ? 0 : 1;
    std::array<std::array<uint32_t, 256>, 3> counts{};
    const int64_t runs = ForEachRun(pixels, width, [&counts](const uint32_t* run) {
        // The steps into pixels 1-4 and into 4-7, of which the first is already in the former.
        static_assert(kSampleRun == 7);
        const std::array<std::array<uint8_t, 16>, 2> found{
            std::bit_cast<std::array<uint8_t, 16>>(Distance(LoadPixels(run + 1), LoadPixels(run))),
            std::bit_cast<std::array<uint8_t, 16>>(Distance(LoadPixels(run + 4), LoadPixels(run + 3)))};
        const auto count = [&counts](const uint8_t* pixel) {
            ++counts[0][pixel[kFirst]];
            ++counts[1][pixel[kFirst + 1]];
            ++counts[2][pixel[kFirst + 2]];
        };
        count(&found[0][0]);
        count(&found[0][4]);
        count(&found[0][8]);
        count(&found[0][12]);
        count(&found[1][4]);
        count(&found[1][8]);
        count(&found[1][12]);
    });
    for (size_t i = 0; i < steps.size(); ++i)
        steps[i] = int64_t{counts[0][i]} + counts[1][i] + counts[2][i];
    return runs * kSampleRun;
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
    // The byte path counts the steps of each channel apart, which only a packed format does.
    const bool packed = format.IsPacked();
    const int64_t samples = packed && format.channels == PixelFormat().channels
                                ? SampleByteSteps(pixels, width, steps)
                                : SampleSteps(pixels, width, format, steps);
    if (samples == 0) return std::nullopt;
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
