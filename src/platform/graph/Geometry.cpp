/*
 * Fits a picture's shape into a box: the tighter side takes the box's full length, the other is
 * scaled and rounded to the nearest pixel, and the result is centred.
 */
#include "platform/graph/Geometry.h"

#include <cstdint>

namespace ilumerio::graph {

Rect FitInside(Size picture, const Rect& box) {
    const Size room = box.GetSize();
    if (picture.IsEmpty() || room.IsEmpty()) return box;
    // Cross-multiplied, so that no rounding decides which side is the tighter one.
    const int64_t wide = int64_t{picture.width} * room.height;
    const int64_t tall = int64_t{picture.height} * room.width;
    Size fitted = room;
    if (wide > tall) {
        fitted.height = static_cast<int>((int64_t{room.width} * picture.height + picture.width / 2) / picture.width);
    } else if (tall > wide) {
        // A 640x480 picture in an 800x400 box gets (400 * 640 + 240) / 480 = 533 wide, with 133
        // pixels left over at its left.
        fitted.width = static_cast<int>((int64_t{room.height} * picture.width + picture.height / 2) / picture.height);
    }
    const int left = box.left + (room.width - fitted.width) / 2;
    const int top = box.top + (room.height - fitted.height) / 2;
    return {left, top, left + fitted.width, top + fitted.height};
}

}  // namespace ilumerio::graph
