#pragma once

#include "platform/desktop/ScreenRegion.h"
#include "sharing/protocol/ViewerMessages.h"

namespace ilumerio::sharing {

using desktop::ScreenRegion;

/// The part of the screen that a party sees, and the display onto which it is scaled, never up.
struct Viewport {
    Rect area;
    Rect display;

    /// The corner of the screen that fits the viewer's limits, unscaled.
    static Viewport Opened(const Opening& opening, const Rect& screen);

    /// Empty for a request that is ignored.
    static std::optional<Viewport> Requested(const SetViewport& request, const Rect& screen);

    bool IsScaled() const { return area.Width() != display.Width() || area.Height() != display.Height(); }

    /// Points outside are held to the edge.
    Point ToDisplay(Point onScreen) const;
    Point ToScreen(Point onDisplay) const;

    /// The display's pixels to which a part of the screen contributes.
    ScreenRegion Showing(const ScreenRegion& onScreen) const;

    /// The block of the screen from which a part of the display is made.
    Rect SourceOf(const Rect& onDisplay) const;

    bool operator==(const Viewport&) const = default;
};

}  // namespace ilumerio::sharing
