#pragma once

namespace ilumerio::graph {

struct Size {
    int width = 0;
    int height = 0;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const Size&) const = default;
};

/// In the pixels of the parent window; `right` and `bottom` lie just outside.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    Size GetSize() const { return {right - left, bottom - top}; }
    bool operator==(const Rect&) const = default;
};

/// The largest rectangle of the shape of `picture` that `box` holds, in its middle: what is left over stays black,
/// above and below or at the sides. `box` itself when either is empty.
Rect FitInside(Size picture, const Rect& box);

}  // namespace ilumerio::graph
