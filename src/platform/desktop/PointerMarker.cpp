#include "platform/desktop/PointerMarker.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <array>
#include <utility>

namespace ilumerio::desktop {
namespace {

constexpr int kHeight = 16;
constexpr std::array<unsigned long, 5> kColours = {0xE53935, 0x1E88E5, 0x43A047, 0xFB8C00, 0x8E24AA};

WindowId CreateMarker(const XConnection& connection, int number) {
    XSetWindowAttributes attributes{.background_pixel = kColours[number % kColours.size()], .override_redirect = True};
    const Window window = XCreateWindow(connection.Get(), connection.Root(), 0, 0, kHeight, kHeight, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
    // An arrow pointing up and to the left, each row a little wider than the one above.
    std::array<XRectangle, kHeight> rows{};
    for (int y = 0; y < kHeight; ++y)
        rows[y] = {0, static_cast<short>(y), static_cast<unsigned short>(1 + y * 3 / 4), 1};
    XShapeCombineRectangles(connection.Get(), window, ShapeBounding, 0, 0, rows.data(), kHeight, ShapeSet, Unsorted);
    XShapeCombineRectangles(connection.Get(), window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    return static_cast<WindowId>(window);
}

}  // namespace

PointerMarker::PointerMarker(const XConnection& connection, int number)
    : m_Connection(connection), m_Window(CreateMarker(connection, number)) {}

PointerMarker::~PointerMarker() {
    XDestroyWindow(m_Connection.Get(), m_Window);
    XFlush(m_Connection.Get());
}

void PointerMarker::MoveTo(Point position) {
    XMoveWindow(m_Connection.Get(), m_Window, position.x, position.y);
    if (!std::exchange(m_Shown, true)) XMapRaised(m_Connection.Get(), m_Window);
    XRaiseWindow(m_Connection.Get(), m_Window);
    XFlush(m_Connection.Get());
}

void PointerMarker::Hide() {
    if (!std::exchange(m_Shown, false)) return;
    XUnmapWindow(m_Connection.Get(), m_Window);
    XFlush(m_Connection.Get());
}

}  // namespace ilumerio::desktop
