#pragma once

#include "platform/desktop/Image.h"
#include "platform/desktop/WindowStack.h"

namespace ilumerio::sharing {

/// Keeps the wallpaper from the viewers of a whole desktop: where the screen shows the desktop itself, the root
/// window's background or a desktop program's window, they see one plain colour, which also costs the least to send.
/// The user's own screen stays as it is. For the capture's thread, under the session's lock.
class WallpaperGuard {
public:
    static constexpr uint32_t kPlainBackground = 0x3A4A5C;

    /// Learns anew where the desktop shows, and gives where the viewers' picture changes with that.
    desktop::ScreenRegion Refresh(const desktop::WindowStack& stack, const desktop::Rect& screen);

    /// Paints the plain colour over what `region` of `target` shows of the desktop.
    void Cover(const desktop::ScreenRegion& region, desktop::Image& target) const;

private:
    desktop::ScreenRegion m_Desktop;
};

}  // namespace ilumerio::sharing
