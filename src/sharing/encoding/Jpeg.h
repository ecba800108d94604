#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "xUtil/Bytes.h"

namespace ilumerio::sharing {

/// A baseline image of the rows of colours 0xXXRRGGBB, whose top byte does not count, at the start of `buffer`. None
/// when it exceeds `limit`. The buffer only grows, which spares clearing it for every image.
std::optional<ByteView> EncodeJpeg(std::span<const uint32_t> colours, int width, int quality, size_t limit,
                                   Bytes& buffer);

/// Decodes the rows, top first, each into `row` as colours 0xFFRRGGBB, and calls `onRow` after each. False unless it is
/// a sound baseline colour image of the given size, `row` its width; one that ends early gives the rows that it has.
bool DecodeJpeg(ByteView data, int height, std::span<uint32_t> row, const std::function<void()>& onRow);

}  // namespace ilumerio::sharing
