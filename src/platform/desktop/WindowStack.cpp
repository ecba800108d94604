#include "platform/desktop/WindowStack.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <span>

#include "platform/system/Handle.h"

namespace ilumerio::desktop {
namespace {

constexpr int kMaxFrameDepth = 3;
constexpr int kMaxOwners = 16;  // Programs can name each other as owners in a ring.
constexpr long kAskedByUser = 2;

/// `extents` are the left, right, top and bottom margins.
Rect Grown(const Rect& rect, const std::vector<uint32_t>& extents, int sign) {
    if (extents.size() != 4) return rect;
    const auto margin = [&](size_t side) { return sign * static_cast<uint16_t>(extents[side]); };
    return {rect.left - margin(0), rect.top - margin(2), rect.right + margin(1), rect.bottom + margin(3)};
}

Point OriginOf(Display* display, Window window) {
    Point origin;
    Window child = None;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &origin.x, &origin.y, &child);
    return origin;
}

}  // namespace

WindowStack::State WindowStack::StateOf(WindowId window) const {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_Connection.Get(), window, &attributes)) return State::Gone;
    return attributes.map_state == IsViewable ? State::Showing : State::Hidden;
}

void WindowStack::Raise(WindowId window) const {
    XEvent request{.xclient = {.type = ClientMessage,
                               .window = window,
                               .message_type = m_Connection.AtomOf("_NET_ACTIVE_WINDOW"),
                               .format = 32,
                               .data = {.l = {kAskedByUser}}}};
    XSendEvent(m_Connection.Get(), m_Connection.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    XRaiseWindow(m_Connection.Get(), window);
    XFlush(m_Connection.Get());
}

bool WindowStack::IsActive(WindowId window) const {
    const std::vector<uint32_t> active = m_Connection.Numbers(m_Connection.Root(), "_NET_ACTIVE_WINDOW");
    return !active.empty() && BelongsTo(active.front(), window);
}

ScreenRegion WindowStack::VisibleRegion(WindowId window) const {
    if (StateOf(window) != State::Showing) return {};
    const WindowId ownFrame = FrameOf(window);
    ScreenRegion shared;
    ScreenRegion cover;
    bool above = false;
    for (const WindowId frame : FamilyOf(m_Connection.Root()).children) {
        if (frame == ownFrame) {
            shared.Union(OwnPixels(frame, window));
            above = true;
            continue;
        }
        XWindowAttributes other;
        if (!XGetWindowAttributes(m_Connection.Get(), frame, &other)) continue;
        if (other.map_state != IsViewable || other.c_class == InputOnly) continue;

        const WindowId managed = ClientOf(frame, kMaxFrameDepth);
        const WindowId client = managed != 0 ? managed : frame;
        // Some window managers mark their frames as they would a pop-up.
        const bool popUp = other.override_redirect && managed == 0;
        const bool dock = IsDock(client);
        if (!dock && (!above || popUp)) continue;
        if (!dock && BelongsTo(client, window)) {
            shared.Union(OwnPixels(frame, client));
        } else {
            const int borders = 2 * other.border_width;
            cover.AddRect(Rect::At(other.x, other.y, other.width + borders, other.height + borders));
        }
    }
    return shared.Subtract(cover);
}

WindowStack::Family WindowStack::FamilyOf(WindowId window) const {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_Connection.Get(), window, &root, &parent, &children, &count)) return {};
    const Handle<Window, XFree> owner(children);
    return {static_cast<WindowId>(parent), {children, children + count}};
}

WindowId WindowStack::FrameOf(WindowId window) const {
    while (true) {
        const WindowId parent = FamilyOf(window).parent;
        if (parent == 0 || parent == m_Connection.Root()) return window;
        window = parent;
    }
}

WindowId WindowStack::ClientOf(WindowId frame, int depth) const {
    if (!m_Connection.Numbers(frame, "WM_STATE").empty()) return frame;
    if (depth == 0) return 0;
    // A frame has dozens of windows for its decoration, so the window manager's list is the shorter way.
    if (depth == kMaxFrameDepth) {
        const std::vector<uint32_t> clients = m_Connection.Numbers(m_Connection.Root(), "_NET_CLIENT_LIST");
        for (const WindowId child : FamilyOf(frame).children) {
            if (std::ranges::count(clients, child) > 0) return child;
        }
    }
    for (const WindowId child : FamilyOf(frame).children) {
        if (const WindowId client = ClientOf(child, depth - 1)) return client;
    }
    return 0;
}

bool WindowStack::BelongsTo(WindowId window, WindowId owner) const {
    for (int step = 0; step < kMaxOwners && window != owner; ++step) {
        const std::vector<uint32_t> next = m_Connection.Numbers(window, "WM_TRANSIENT_FOR");
        if (next.empty()) return false;
        window = next.front();
    }
    return window == owner;
}

ScreenRegion WindowStack::DesktopRegion(const Rect& screen) const {
    ScreenRegion desktop;
    desktop.AddRect(screen);
    for (const WindowId frame : FamilyOf(m_Connection.Root()).children) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(m_Connection.Get(), frame, &attributes)) continue;
        if (attributes.map_state != IsViewable || attributes.c_class == InputOnly) continue;
        const WindowId client = ClientOf(frame, kMaxFrameDepth);
        if (!HasType(client != 0 ? client : frame, "_NET_WM_WINDOW_TYPE_DESKTOP")) desktop.Subtract(Outline(frame));
    }
    return desktop;
}

bool WindowStack::HasType(WindowId window, const char* type) const {
    return std::ranges::count(m_Connection.Numbers(window, "_NET_WM_WINDOW_TYPE"), m_Connection.AtomOf(type)) > 0;
}

ScreenRegion WindowStack::Outline(WindowId window) const {
    Display* display = m_Connection.Get();
    int count = 0;
    int ordering = 0;
    const Handle<XRectangle, XFree> parts(XShapeGetRectangles(display, window, ShapeBounding, &count, &ordering));
    const Point origin = OriginOf(display, window);
    ScreenRegion outline;
    for (const XRectangle& part : std::span(parts.get(), count))
        outline.AddRect(Rect::At(origin.x + part.x, origin.y + part.y, part.width, part.height));
    return outline;
}

ScreenRegion WindowStack::OwnPixels(WindowId frame, WindowId client) const {
    Display* display = m_Connection.Get();
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, client, &attributes)) return {};
    const Point inside = OriginOf(display, client);
    Rect outline = Rect::At(inside.x, inside.y, attributes.width, attributes.height);
    outline = Grown(outline, m_Connection.Numbers(client, "_NET_FRAME_EXTENTS"), 1);
    outline = Grown(outline, m_Connection.Numbers(client, "_GTK_FRAME_EXTENTS"), -1);

    return Outline(frame).Intersect(outline);
}

}  // namespace ilumerio::desktop
