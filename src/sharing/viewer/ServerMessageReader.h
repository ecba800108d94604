#pragma once

#include "sharing/encoding/RectDecoder.h"
#include "sharing/viewer/ViewerPictureBuffer.h"

namespace ilumerio::sharing {

/// Reads what the sharing side sends after `ServerInit` into the picture, and tells the surface.
class ServerMessageReader {
public:
    /// `format` is the one that the viewer has asked for.
    ServerMessageReader(StreamReader& in, const PixelFormat& format, ViewerPictureBuffer& picture,
                        ViewerSurface& surface);

    /// False when the stream has ended or makes no sense.
    bool ReadMessage();

private:
    bool ReadUpdate();
    bool ReadRect(const RectHeader& header);

    StreamReader& m_In;
    const PixelFormat m_Format;
    ViewerPictureBuffer& m_Picture;
    ViewerSurface& m_Surface;
    RectDecoder m_Decoder;
};

inline void Invalidate(ViewerSurface& surface, std::span<const Rect> areas) {
    for (const Rect& area : areas) {
        if (!area.IsEmpty()) surface.Invalidate(area.left, area.top, area.Width(), area.Height());
    }
}

}  // namespace ilumerio::sharing
