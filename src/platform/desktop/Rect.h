#pragma once

#include <algorithm>

namespace ilumerio::desktop {

struct Point {
    int x = 0;
    int y = 0;

    bool operator==(const Point&) const = default;
};

/// `right` and `bottom` lie just outside.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static Rect At(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    int Area() const { return Width() * Height(); }
    bool IsEmpty() const { return right <= left || bottom <= top; }

    bool Contains(const Rect& other) const {
        return other.left >= left && other.top >= top && other.right <= right && other.bottom <= bottom;
    }

    /// All zero when they do not meet.
    Rect CutTo(const Rect& other) const {
        const Rect cut{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                       std::min(bottom, other.bottom)};
        return cut.IsEmpty() ? Rect{} : cut;
    }

    bool operator==(const Rect&) const = default;
};

}  // namespace ilumerio::desktop
