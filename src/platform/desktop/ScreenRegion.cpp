#include "platform/desktop/ScreenRegion.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <span>

// Needs the two X headers above.
#include <X11/Xregion.h>

namespace ilumerio::desktop {
namespace {

Rect RectOf(const Box& box) {
    return {box.x1, box.y1, box.x2, box.y2};
}

}  // namespace

ScreenRegion::ScreenRegion() : m_Region(XCreateRegion(), XDestroyRegion) {}

ScreenRegion& ScreenRegion::AddRect(const Rect& rect) {
    const Rect cut = rect.CutTo({INT16_MIN + 1, INT16_MIN + 1, INT16_MAX, INT16_MAX});
    XRectangle added{static_cast<short>(cut.left), static_cast<short>(cut.top), static_cast<uint16_t>(cut.Width()),
                     static_cast<uint16_t>(cut.Height())};
    XUnionRectWithRegion(&added, m_Region.get(), m_Region.get());
    return *this;
}

ScreenRegion& ScreenRegion::Union(const ScreenRegion& other) {
    XUnionRegion(m_Region.get(), other.m_Region.get(), m_Region.get());
    return *this;
}

ScreenRegion& ScreenRegion::Intersect(const ScreenRegion& other) {
    XIntersectRegion(m_Region.get(), other.m_Region.get(), m_Region.get());
    return *this;
}

ScreenRegion& ScreenRegion::Subtract(const ScreenRegion& other) {
    XSubtractRegion(m_Region.get(), other.m_Region.get(), m_Region.get());
    return *this;
}

bool ScreenRegion::IsEmpty() const {
    return XEmptyRegion(m_Region.get());
}

bool ScreenRegion::Contains(Point point) const {
    return XPointInRegion(m_Region.get(), point.x, point.y);
}

Rect ScreenRegion::Bounds() const {
    return IsEmpty() ? Rect{} : RectOf(m_Region->extents);
}

std::vector<Rect> ScreenRegion::GetRects() const {
    std::vector<Rect> rects;
    for (const Box& box : std::span(m_Region->rects, m_Region->numRects))
        rects.push_back(RectOf(box));
    return rects;
}

}  // namespace ilumerio::desktop
