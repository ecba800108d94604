#pragma once

#include "platform/desktop/ScreenRegion.h"
#include "platform/desktop/XConnection.h"

namespace ilumerio::desktop {

/// Asks about the programs' top-level windows. Every answer is fresh from the server.
class WindowStack {
public:
    enum class State { Gone, Hidden, Showing };

    explicit WindowStack(const XConnection& connection) : m_Connection(connection) {}

    State StateOf(WindowId window) const;
    void Raise(WindowId window) const;

    /// The keyboard goes to `window` or to one of its dialogs.
    bool IsActive(WindowId window) const;

    /// Where the screen shows `window` and its dialogs, less the docks and the other windows above it.
    /// Pop-ups, such as menus, neither add nor cover.
    ScreenRegion VisibleRegion(WindowId window) const;

    /// Where `screen` shows the desktop itself: the root window's background, or the window that a desktop program
    /// draws its wallpaper into.
    ScreenRegion DesktopRegion(const Rect& screen) const;

private:
    struct Family {
        WindowId parent = 0;
        std::vector<WindowId> children;  ///< The lowest first.
    };

    Family FamilyOf(WindowId window) const;

    /// The child of the root that holds `window`: its frame, or itself.
    WindowId FrameOf(WindowId window) const;

    /// The program's window inside a frame; 0 when it holds none.
    WindowId ClientOf(WindowId frame, int depth) const;

    bool BelongsTo(WindowId window, WindowId owner) const;
    bool IsDock(WindowId window) const { return HasType(window, "_NET_WM_WINDOW_TYPE_DOCK"); }
    bool HasType(WindowId window, const char* type) const;

    /// Where its shape lets the window be seen, on the screen.
    ScreenRegion Outline(WindowId window) const;

    /// With the title bar, but without the shadows and cut-outs through which other windows show.
    ScreenRegion OwnPixels(WindowId frame, WindowId client) const;

    const XConnection& m_Connection;
};

}  // namespace ilumerio::desktop
