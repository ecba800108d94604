#pragma once

#include <memory>
#include <vector>

#include "platform/desktop/Rect.h"

struct _XRegion;

namespace ilumerio::desktop {

/// Any set of pixels with 16-bit signed coordinates. It needs no display.
class ScreenRegion {
public:
    ScreenRegion();
    ScreenRegion(const Rect& rect) : ScreenRegion() { AddRect(rect); }
    ScreenRegion(const ScreenRegion& other) : ScreenRegion() { Union(other); }
    ScreenRegion& operator=(ScreenRegion other) {
        m_Region.swap(other.m_Region);
        return *this;
    }

    ScreenRegion& AddRect(const Rect& rect);
    ScreenRegion& Union(const ScreenRegion& other);
    ScreenRegion& Intersect(const ScreenRegion& other);
    ScreenRegion& Subtract(const ScreenRegion& other);
    void Clear() { *this = {}; }

    bool IsEmpty() const;
    bool Contains(Point point) const;
    Rect Bounds() const;

    /// They do not overlap, and are sorted by their top and then their left edge.
    std::vector<Rect> GetRects() const;

private:
    std::unique_ptr<_XRegion, int (*)(_XRegion*)> m_Region;
};

}  // namespace ilumerio::desktop
