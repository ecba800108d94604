#pragma once

#include <functional>

#include "xUtil/Bytes.h"

namespace ilumerio::sharing {

/// Replaces `out` by a baseline image of the rows of red, green and blue bytes. False when it exceeds `limit`.
bool EncodeJpeg(ByteView rgb, int width, int quality, size_t limit, Bytes& out);

/// Hands over the rows, top first, as red, green and blue bytes. False unless it is a sound baseline colour image of
/// the given size; one that ends early gives the rows that it has.
bool DecodeJpeg(ByteView data, int width, int height, const std::function<void(ByteView)>& onRow);

}  // namespace ilumerio::sharing
