#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace ilumerio {

struct IndexedPixels {
    std::array<uint32_t, 256> palette{};
    std::vector<uint8_t> indices;
};

/// Keeps the 256 most common shades of 0xAARRGGBB pixels, all opaque, and gives every pixel the nearest of them.
IndexedPixels ReduceToPalette(std::span<const uint32_t> pixels);

}  // namespace ilumerio
