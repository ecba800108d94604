#pragma once

#include "sharing/encoding/CompressedEncoder.h"

namespace ilumerio::sharing {

/// Writes the shape's rectangle. When no encoding that the viewer takes can hold it, writes the empty shape and returns
/// false: the cursor must then be drawn into the picture.
bool WriteCursorShape(ByteWriter& out, const CursorImage& shape, const EncoderSettings& settings);

/// What follows an `XCursor` or `RichCursor` header. Empty when the stream ends or the shape is too large.
std::optional<CursorImage> ReadCursorShape(StreamReader& in, const RectHeader& header, const PixelFormat& format);

}  // namespace ilumerio::sharing
