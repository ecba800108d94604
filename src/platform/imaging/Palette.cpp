/*
 * Groups pixels by the upper four bits of each colour channel, makes the commonest groups the
 * palette and matches each pixel to its nearest entry.
 */
#include "platform/imaging/Palette.h"

#include <algorithm>
#include <map>

namespace ilumerio {
namespace {

constexpr uint32_t kOpaque = 0xFF000000;
constexpr uint32_t kShadeMask = 0x00F0F0F0;

struct Shade {
    size_t count = 0;
    uint32_t colour = 0;
};

int SquaredDistance(uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int difference = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        sum += difference * difference;
    }
    return sum;
}

}  // namespace

IndexedPixels ReduceToPalette(std::span<const uint32_t> pixels) {
    std::map<uint32_t, Shade> histogram;
    for (const uint32_t pixel : pixels) {
        Shade& shade = histogram[pixel & kShadeMask];
        // The last pixel of a group gives its colour: 0x123456 and 0x1F3F5F share the key
        // 0x103050, and the later one stays.
        shade = {shade.count + 1, pixel};
    }
    std::vector<Shade> shades;
    for (const auto& [key, shade] : histogram)
        shades.push_back(shade);
    std::ranges::stable_sort(shades, std::greater(), &Shade::count);

    IndexedPixels result;
    // With fewer than 256 groups the rest of the palette becomes opaque black. On equal distance
    // the first entry wins, so the padding never displaces a real black.
    shades.resize(result.palette.size());
    std::ranges::transform(shades, result.palette.begin(), [](const Shade& shade) { return shade.colour | kOpaque; });
    for (const uint32_t pixel : pixels) {
        const auto distance = [pixel](uint32_t colour) { return SquaredDistance(colour, pixel); };
        const auto nearest = std::ranges::min_element(result.palette, {}, distance);
        result.indices.push_back(static_cast<uint8_t>(nearest - result.palette.begin()));
    }
    return result;
}

}  // namespace ilumerio
