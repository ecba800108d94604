#pragma once

#include "platform/graph/Surface.h"

namespace ilumerio {

class UiInbox;

/// Shows video above the screens, in the widgets that a `WidgetHandle` names. The inbox outlives every surface.
class VideoSurfaces : public graph::SurfaceProvider {
public:
    explicit VideoSurfaces(UiInbox& inbox) : m_Inbox(inbox) {}

    std::unique_ptr<graph::Surface> CreateSurface(uint32_t parent, const graph::Rect& rect) override;

private:
    UiInbox& m_Inbox;
};

}  // namespace ilumerio
