#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graph/Geometry.h"

namespace ilumerio::graph {

/// A picture ready for the screen: rows of 0xFFRRGGBB words from the top, without gaps.
struct ScreenPicture {
    Size size;
    std::vector<uint32_t> pixels;
};

/// A rectangle inside a window that shows moving pictures. It is hidden at first and goes away with the object.
///
/// Any thread may call and destroy it, also after its window has closed. No call may wait for the UI thread: that
/// thread joins the streaming threads when a call ends.
class Surface {
public:
    virtual ~Surface() = default;

    virtual void SetRect(const Rect& rect) = 0;
    virtual void Show(bool visible) = 0;

    /// Puts it above the other surfaces of its window.
    virtual void Raise() = 0;

    /// How many times larger than its rectangle the window shows it now, as one that has grown: pictures of that much
    /// more detail are worth presenting.
    virtual double Zoom() const { return 1; }

    /// Replaces the picture, even one not drawn yet. It is shown as large as the rectangle holds without changing its
    /// shape, in the middle, and black fills the rest.
    virtual void Present(std::shared_ptr<const ScreenPicture> picture) = 0;
};

/// Implemented by whoever owns the windows. The rules of `Surface` about threads hold here too.
class SurfaceProvider {
public:
    virtual ~SurfaceProvider() = default;

    /// A child of the window with the handle `parent`. May be null when there is no such window.
    virtual std::unique_ptr<Surface> CreateSurface(uint32_t parent, const Rect& rect) = 0;
};

/// For the whole process. Without a provider video runs unseen.
void SetSurfaceProvider(std::shared_ptr<SurfaceProvider> provider);

/// Null without a provider.
std::unique_ptr<Surface> CreateSurface(uint32_t parent, const Rect& rect);

}  // namespace ilumerio::graph
