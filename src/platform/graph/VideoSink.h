#pragma once

#include <mutex>

#include "platform/graph/Filter.h"
#include "platform/graph/Scaler.h"
#include "platform/graph/Surface.h"

namespace ilumerio::graph {

/// Shows raw pictures in a rectangle of a window, from its first picture until the graph stops.
/// Any thread may place it, also while it runs.
class VideoSink : public Filter {
public:
    /// The handle of the window to draw in.
    void SetOwner(uint32_t window);

    /// While the rectangle is empty the pictures keep their own size.
    void SetRect(const Rect& rect);
    void Show(bool visible);
    void Raise();

    std::optional<Format> Connect(const Format& input) override;
    bool Start() override;
    void Stop() override;
    void Receive(const Sample& sample) override;

private:
    Rect Placement() const;
    void OpenSurface();

    Scaler m_Scaler;

    std::mutex m_Mutex;
    Format m_Input;
    uint32_t m_Owner = 0;
    Rect m_Rect;
    bool m_Started = false;
    bool m_Visible = true;
    bool m_HasPicture = false;
    std::unique_ptr<Surface> m_Surface;
};

}  // namespace ilumerio::graph
