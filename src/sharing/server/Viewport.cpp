/*
 * Maps between the part of the screen that a party sees and the display, no larger, on which it
 * sees it. Showing turns changed screen areas into display areas, and SourceOf turns those into
 * the screen blocks to read. Both use integers and round differently, which Showing allows for.
 */
#include "sharing/server/Viewport.h"

namespace ilumerio::sharing {
namespace {

// The result stays within 0 and to - 1, and `from` must be at least 1. From 1920 to 960, offset
// 5000 is held to 1919 and gives 959.
int Scaled(int offset, int from, int to) {
    return std::clamp(offset, 0, from - 1) * to / from;
}

}  // namespace

Viewport Viewport::Opened(const Opening& opening, const Rect& screen) {
    const auto limit = [](int wanted) { return wanted == 0 ? INT16_MAX : wanted; };
    const Rect area = screen.CutTo({0, 0, limit(opening.width), limit(opening.height)});
    return {area, area};
}

std::optional<Viewport> Viewport::Requested(const SetViewport& request, const Rect& screen) {
    if (request.area.Width() < request.displayWidth || request.area.Height() < request.displayHeight)
        return std::nullopt;
    const Rect area = request.area.CutTo(screen);
    // Cutting can leave less area than display, which would scale up: an area cut from 800 to 420
    // wide shrinks a display of 600 to 420.
    const Rect display{0, 0, std::min(request.displayWidth, area.Width()),
                       std::min(request.displayHeight, area.Height())};
    if (display.IsEmpty()) return std::nullopt;
    return Viewport{area, display};
}

Point Viewport::ToDisplay(Point onScreen) const {
    return {Scaled(onScreen.x - area.left, area.Width(), display.Width()),
            Scaled(onScreen.y - area.top, area.Height(), display.Height())};
}

Point Viewport::ToScreen(Point onDisplay) const {
    return {area.left + Scaled(onDisplay.x, display.Width(), area.Width()),
            area.top + Scaled(onDisplay.y, display.Height(), area.Height())};
}

ScreenRegion Viewport::Showing(const ScreenRegion& onScreen) const {
    // The blocks' edges are rounded, so a pixel at an edge may belong to the next block.
    const int margin = IsScaled() ? 1 : 0;
    ScreenRegion showing;
    for (const Rect& part : ScreenRegion(area).Intersect(onScreen).GetRects()) {
        const Point first = ToDisplay({part.left, part.top});
        const Point last = ToDisplay({part.right - 1, part.bottom - 1});
        // With an area 5 wide and a display 3 wide, screen column 3 scales to 3 * 3 / 5 = 1, yet
        // SourceOf reads it for column 2; the margin takes that in.
        showing.AddRect(Rect{first.x, first.y, last.x + 1 + margin, last.y + 1 + margin}.CutTo(display));
    }
    return showing;
}

// Neighbouring parts round their common edge alike, so their blocks meet without gap or overlap.
Rect Viewport::SourceOf(const Rect& onDisplay) const {
    const auto x = [this](int edge) {
        return area.left + (edge * area.Width() + display.Width() / 2) / display.Width();
    };
    const auto y = [this](int edge) {
        return area.top + (edge * area.Height() + display.Height() / 2) / display.Height();
    };
    return {x(onDisplay.left), y(onDisplay.top), x(onDisplay.right), y(onDisplay.bottom)};
}

}  // namespace ilumerio::sharing
