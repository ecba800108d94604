#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/VideoWindowLayout.h"

namespace ilumerio {

/// The picture of a shared desktop: rows of 0xFFRRGGBB, top first, without gaps.
struct ViewerPicture {
    int width = 0;
    int height = 0;
    const uint32_t* pixels = nullptr;
};

/// What a window may ask of the desktop viewer that it shows. For the UI thread; harmless after the viewer has closed.
class ViewerControl {
public:
    enum Button : uint8_t { kLeftButton = 1, kMiddleButton = 2, kRightButton = 4 };

    virtual ~ViewerControl() = default;

    /// Calls `paint` while the picture is held still.
    virtual void WithPicture(const std::function<void(const ViewerPicture&)>& paint) = 0;

    /// The answer to `ViewerSurface::UpdateComplete`, which paces the sharing side.
    virtual void OnUpdateShown() = 0;

    /// `keysym` is the X keysym that the key gives with the current modifiers.
    virtual void OnKey(uint32_t keysym, bool down) = 0;

    /// In the picture's coordinates. `buttons` are those held after the event; `wheel` is positive for a turn upward.
    virtual void OnPointer(int x, int y, uint8_t buttons, int wheel) = 0;
    virtual void OnFocusLost() = 0;

    /// The local clipboard has changed, and not through `ViewerSurface::SetClipboard`. UTF-8.
    virtual void OnClipboardChanged(const std::string& text) = 0;

    /// No updates are asked for while the window is minimised.
    virtual void SetSuspended(bool suspended) = 0;
};

/// The window that shows a shared desktop. The viewer calls on its own threads, often under locks, so every
/// operation only posts to the UI thread. Destroying the surface detaches the window from the viewer.
class ViewerSurface {
public:
    /// Gives a surface in the share view `host`, which then drives `viewer`; null when there is no such view.
    using Provider =
        std::function<std::unique_ptr<ViewerSurface>(WindowHandle host, std::shared_ptr<ViewerControl> viewer)>;

    /// Set by the application before the engine starts, and cleared after it has gone.
    static inline Provider provider;

    virtual ~ViewerSurface() = default;

    virtual void Resized(int width, int height) = 0;
    virtual void Invalidate(int x, int y, int width, int height) = 0;
    virtual void UpdateComplete() = 0;

    /// UTF-8.
    virtual void SetClipboard(const std::string& text) = 0;
    virtual void Bell() = 0;
};

}  // namespace ilumerio
