#pragma once

#include "sharing/server/Viewport.h"

namespace ilumerio::sharing {

/// One party's pictures: the screen as last captured, and the display as last sent. For one thread.
class ServerFramebuffer {
public:
    /// Ready for the whole screen, unscaled, so that the first picture finds its memory made.
    explicit ServerFramebuffer(const Rect& screen);

    /// With another viewport, every tile counts as changed.
    void SetViewport(const Viewport& viewport);

    Image& CaptureBuffer() { return m_Capture; }
    const Image& BackBuffer() const { return m_Back; }

    /// Brings a part of the display up to date from the capture buffer, and adds the tiles that differed to `changed`.
    void CompareTiles(const Rect& area, ScreenRegion& changed);

    /// Afterwards the capture buffer holds nothing that counts, until the next capture.
    void CopyToBack(const ScreenRegion& area);

private:
    /// What the display should show from `start` on. Valid until the next call.
    std::span<const uint32_t> SampleRow(Point start, int width);
    void CopyToBack(const Rect& area);

    Viewport m_Viewport;
    Image m_Capture;
    Image m_Back;
    std::vector<uint32_t> m_ScaledRow;
};

}  // namespace ilumerio::sharing
