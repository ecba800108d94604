#pragma once

#include "platform/desktop/Rect.h"
#include "platform/desktop/XConnection.h"

namespace ilumerio::desktop {

/// A small arrow over every other window, which shows where someone else points. It takes no input. For the thread of
/// the connection, which must outlive it.
class PointerMarker {
public:
    /// `number` picks the colour.
    PointerMarker(const XConnection& connection, int number);
    ~PointerMarker();
    PointerMarker(const PointerMarker&) = delete;
    PointerMarker& operator=(const PointerMarker&) = delete;

    /// With its tip at `position`.
    void MoveTo(Point position);
    void Hide();

private:
    const XConnection& m_Connection;
    const WindowId m_Window;
    bool m_Shown = false;
};

}  // namespace ilumerio::desktop
