#pragma once

#include "platform/graph/Geometry.h"
#include "xUtil/Bytes.h"

/// From the pictures of cameras to the packed I420 of encoders. Sizes are even, and each source holds a whole picture.
namespace ilumerio {

Bytes ConvertYuy2ToI420(ByteView source, graph::Size size);

/// The source is blue, green, red, with the bottom row first.
Bytes ConvertRgb24ToI420(ByteView source, graph::Size size);

Bytes ConvertYv12ToI420(ByteView source, graph::Size size);

/// Each sample becomes the mean of those it covers.
Bytes ScaleI420(ByteView source, graph::Size from, graph::Size to);

}  // namespace ilumerio
