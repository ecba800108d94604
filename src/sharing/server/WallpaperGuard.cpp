/*
 * Remembers where the desktop showed at the last Refresh, and Cover paints only there, so Refresh
 * has to come first.
 */
#include "sharing/server/WallpaperGuard.h"

namespace ilumerio::sharing {

using desktop::ScreenRegion;

ScreenRegion WallpaperGuard::Refresh(const desktop::WindowStack& stack, const desktop::Rect& screen) {
    ScreenRegion desktop = stack.DesktopRegion(screen);
    // Both differences count: new desktop gets the plain colour, and what is desktop no longer
    // shows its real pixels.
    ScreenRegion changed = ScreenRegion(desktop).Subtract(m_Desktop);
    changed.Union(ScreenRegion(m_Desktop).Subtract(desktop));
    m_Desktop = std::move(desktop);
    return changed;
}

void WallpaperGuard::Cover(const ScreenRegion& region, desktop::Image& target) const {
    for (const desktop::Rect& part : ScreenRegion(region).Intersect(m_Desktop).GetRects())
        target.Fill(part, kPlainBackground);
}

}  // namespace ilumerio::sharing
